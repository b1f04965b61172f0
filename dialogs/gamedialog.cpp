#include "dialogs/gamedialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QTimer>
#include <QVersionNumber>
#include <QWindow>

#include "dialogs/dialoglook.h"

namespace zorvik {

namespace {

// A compositor owes no report for a window it does not show, and Qt takes
// such a window for hidden after 100 ms without one; this is only the last
// resort should neither happen.
constexpr int FrameReportPatienceMs = 500;

// Ends the wait for a frame report. Qt's Wayland platform holds a window's
// update request back while a report is outstanding and delivers it once the
// report is in, so the request coming means no report is outstanding. It is
// taken here: the window hides next, with no repaint (and no new frame) in
// between.
class TFrameReportWatch : public QObject {
public:
    explicit TFrameReportWatch(QEventLoop& loop)
        : FLoop(loop)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest: FLoop.quit(); return true;
        case QEvent::Expose:
            if (!static_cast<QWindow*>(watched)->isExposed()) FLoop.quit();
            break;
        case QEvent::Hide: FLoop.quit(); break;
        default: break;
        }
        return false;
    }

private:
    QEventLoop& FLoop;
};

} // namespace

TGameDialog::TGameDialog(QWidget* owner)
    : QDialog(owner, FixedDialogFlags)
{
}

void TGameDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog; it is meant to do nothing here.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGameDialog::setVisible(bool visible)
{
    if (!visible) AwaitShownFrame(*this);
    QDialog::setVisible(visible);
}

void TGameMessageBox::setVisible(bool visible)
{
    if (!visible) AwaitShownFrame(*this);
    QMessageBox::setVisible(visible);
}

bool HideRacesFrameReport(const QString& platform, const QVersionNumber& qt)
{
    return platform.startsWith(QLatin1String("wayland")) && qt < QVersionNumber(6, 4, 3);
}

void AwaitShownFrame(QWidget& window)
{
    static const bool races = HideRacesFrameReport(QGuiApplication::platformName(), QLibraryInfo::version());
    // A window hidden from within a wait (a closing signal ends every modal
    // wait) goes at once: the wait in progress has not ended yet.
    static bool waiting = false;
    QPointer<QWindow> handle = window.windowHandle();
    if (!races || waiting || !handle || !handle->isExposed()) return;
    waiting = true;
    QEventLoop loop;
    TFrameReportWatch watch(loop);
    handle->installEventFilter(&watch);
    QTimer::singleShot(FrameReportPatienceMs, &loop, &QEventLoop::quit);
    handle->requestUpdate();
    // Keys and clicks wait for the hide; the frame report is one refresh away.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (handle) {
        handle->removeEventFilter(&watch);
        // The update request comes while Qt's event thread is still leaving
        // its handling of the report, under a lock of the window's. Asking
        // for another update takes that lock, so this returns only once the
        // thread is done with the window and the window may go.
        handle->requestUpdate();
    }
    waiting = false;
}

void KeepModalWindowsActive()
{
    static bool kept = false;
    if (kept) return;
    kept = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focus) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (!focus || !modal || focus == modal) return;
        // The modal window's own popups and tips may have the focus.
        for (QWindow* owner = focus->transientParent(); owner; owner = owner->transientParent()) {
            if (owner == modal) return;
        }
        // Once the activation that brought the other window forward is done.
        QTimer::singleShot(0, modal, [guarded = QPointer<QWindow>(modal)] {
            if (!guarded || !guarded->isVisible() || guarded != QGuiApplication::modalWindow()) return;
            guarded->raise();
            guarded->requestActivate();
        });
    });
}

void EndModalWaits()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    }
}

} // namespace zorvik
