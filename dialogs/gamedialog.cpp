#include "dialogs/gamedialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "dialogs/dialoglook.h"

namespace zorvik {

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
