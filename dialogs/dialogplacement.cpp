#include "dialogs/dialogplacement.h"

#include <QWidget>

namespace zorvik {

QPoint CentredTopLeft(const QRect& ownerFrame, const QSize& dialogFrame)
{
    // C++ integer division truncates toward zero, as the placement asks.
    const int left = (ownerFrame.width() - dialogFrame.width()) / 2 + ownerFrame.left();
    const int top = (ownerFrame.height() - dialogFrame.height()) / 2 + ownerFrame.top();
    return {left, top};
}

void CentreOver(QWidget& dialog, const QWidget& owner)
{
    const QRect ownerFrame = owner.frameGeometry();
    QSize dialogFrame = dialog.frameGeometry().size();
    if (!dialog.isVisible()) {
        const QSize ownerMargins = ownerFrame.size() - owner.geometry().size();
        dialogFrame = dialog.size() + ownerMargins;
    }
    // For a window, move() places the outer frame's corner.
    dialog.move(CentredTopLeft(ownerFrame, dialogFrame));
}

void BringToFront(QWidget& owner)
{
    owner.show();
    owner.raise();
    owner.activateWindow();
}

} // namespace zorvik
