#include "dialogs/gamedialog.h"

#include <QApplication>
#include <QKeyEvent>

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
