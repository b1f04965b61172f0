#include "window/boardview.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "window/boardsurface.h"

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

std::vector<int> BoardPixelsOfDevicePixels(qreal ratio)
{
    constexpr int side = TBoardSurface::Side;
    constexpr int cell = TZorvikGame::CellSize;
    const int device = qRound(side * ratio);
    const int outline = std::max(1, qRound(ratio));
    // Between the outlines lie the cells and the white line after them:
    // board pixels 1 … side − 2, spread evenly over the device pixels there.
    const int inner = device - 2 * outline;
    const qreal pitch = qreal(inner) / (side - 2);
    const auto start = [&](int pixel) { return outline + qRound((pixel - 1) * pitch); };
    // Two cells side by side start a whole number of device pixels apart,
    // the scaled cell size rounded down or up; each sprite's picture takes
    // the narrower less one, so that at least one white pixel stays.
    const int picture = int(std::floor(cell * pitch)) - 1;

    std::vector<int> from(size_t(device), side - 2);
    std::fill_n(from.begin(), outline, 0);
    std::fill(from.end() - outline, from.end(), side - 1);
    for (int n = 0; n < BoardSize; ++n) {
        const int first = 1 + n * cell;
        const int end = start(first + cell);
        const int pictureBegin = end - picture;
        for (int d = start(first); d < pictureBegin; ++d) from[size_t(d)] = first;
        for (int d = pictureBegin; d < end; ++d)
            from[size_t(d)] = first + 1 + (d - pictureBegin) * (cell - 1) / picture;
    }
    return from;
}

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
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio)) {
        PaintInDevicePixels(painter, event->rect(), ratio);
        return;
    }
    const QRect area = event->rect() & FSurface->rect();
    painter.drawImage(area, *FSurface, area);
}

void TBoardView::PaintInDevicePixels(QPainter& painter, const QRect& area, qreal ratio)
{
    if (FSourcesRatio != ratio) {
        FSources = BoardPixelsOfDevicePixels(ratio);
        FSourcesRatio = ratio;
    }
    const int device = int(FSources.size());
    // The device pixels the update touches.
    const QRect touched =
        QRect(QPoint(int(std::floor(area.left() * ratio)), int(std::floor(area.top() * ratio))),
            QPoint(int(std::ceil((area.right() + 1) * ratio)) - 1, int(std::ceil((area.bottom() + 1) * ratio)) - 1))
        & QRect(0, 0, device, device);
    if (touched.isEmpty()) return;
    QImage picture(touched.size(), QImage::Format_RGB32);
    for (int y = touched.top(); y <= touched.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(FSurface->constScanLine(FSources[size_t(y)]));
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y - touched.top()));
        for (int x = touched.left(); x <= touched.right(); ++x) *to++ = from[FSources[size_t(x)]];
    }
    // One image pixel to one device pixel.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(touched.topLeft(), picture);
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
