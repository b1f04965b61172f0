/*
 * Replaces QLabel's painting with one unsmoothed pixmap draw, so alignment and scaledContents have
 * no effect.
 */
#include "window/picturelabel.h"

#include <QPainter>

namespace zorvik {

void TPictureLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(contentsRect().topLeft(), pixmap());
}

} // namespace zorvik
