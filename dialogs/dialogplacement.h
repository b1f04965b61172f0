#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace zorvik {

// Outer top-left corner that centres a window of outer size `dialogFrame`
// over the outer frame `ownerFrame`. The halves are truncated toward zero,
// also when the owner is the smaller of the two.
QPoint CentredTopLeft(const QRect& ownerFrame, const QSize& dialogFrame);

// Moves `dialog` so that its outer frame is centred over `owner`'s. Before
// its first showing the dialog's own frame is not known yet; it gets the
// same decoration as its owner, so the owner's frame margins stand in.
void CentreOver(QWidget& dialog, const QWidget& owner);

// After a dialog has gone, the main window comes back to the front.
void BringToFront(QWidget& owner);

} // namespace zorvik
