#include "window/boardview.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace zorvik {

namespace {

// On a scaled screen the pointer can sit between two board pixels; the
// pixel under it is the one it is in, so round down, never to the nearest.
QPoint BoardPixel(const QMouseEvent* event)
{
    const QPointF at = event->position();
    return {int(std::floor(at.x())), int(std::floor(at.y()))};
}

} // namespace

TBoardView::TBoardView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBoardView::Show(const QImage* surface)
{
    FSurface = surface;
    update();
}

void TBoardView::paintEvent(QPaintEvent* event)
{
    if (!FSurface) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect area = event->rect() & FSurface->rect();
    painter.drawImage(area, *FSurface, area);
}

void TBoardView::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(BoardPixel(event));
}

void TBoardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit MouseDown(BoardPixel(event));
}

void TBoardView::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(BoardPixel(event));
}

} // namespace zorvik
