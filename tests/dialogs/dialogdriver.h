#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Whether the tests run on Qt's native Wayland platform. There no program
// can activate its own window: the compositor hands out the keyboard focus,
// and with it activation, as it sees fit, and Weston's headless backend has
// no seat (no keyboard, no pointer), so it gives the focus to no window at
// all. Nor can a program learn or choose where its windows are, and without
// a seat there is no clipboard either.
inline bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Plays the person in front of a modal dialog: once a modal dialog's own
// event loop runs (looked for every few milliseconds), `step` gets the
// dialog and is expected to close it. The minute's limits only end a test
// that went wrong: no dialog at all, or one still up a minute after `step`
// had it is rejected, so a fault fails the test instead of hanging it.
inline constexpr int PatienceMs = 60000;

template <typename Dialog, typename Step> void WhenModal(Step step)
{
    auto* watch = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, qApp, [watch, waited, step] {
        QPointer<QDialog> modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal && !waited->hasExpired(PatienceMs)) return;
        watch->stop();
        watch->deleteLater();
        delete waited;
        if (!modal) return;
        QTimer::singleShot(PatienceMs, modal, [modal] { modal->done(QDialog::Rejected); });
        if (auto* dialog = qobject_cast<Dialog*>(modal.data())) step(dialog);
    });
    watch->start();
}

// Types `text` one character at a time, as a keyboard or an input method
// would deliver it. QTest::keyClicks cannot: it passes only Latin-1.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}
