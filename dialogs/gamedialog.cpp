#include "gamedialog.h"

#include <QKeyEvent>

#include "dialoglook.h"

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

} // namespace zorvik
