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

constexpr QRgb White = 0xFFFFFFFF;

bool IsWhole(qreal ratio)
{
    return ratio == std::floor(ratio);
}

const QRgb* SurfaceRow(const QImage& surface, int y)
{
    return reinterpret_cast<const QRgb*>(surface.constScanLine(y));
}

// A blank pixel between two board pixels: the colour they share (a frame's
// edge running through, the outline), white where they differ.
QRgb Between(QRgb before, QRgb after)
{
    return before == after ? before : White;
}

} // namespace

std::vector<TDevicePixel> BoardPixelsOfDevicePixels(qreal ratio)
{
    constexpr int side = TBoardSurface::Side;
    constexpr int cell = TZorvikGame::CellSize;
    const int device = qRound(side * ratio);
    std::vector<TDevicePixel> pixels(size_t(std::max(device, 0)));
    if (IsWhole(ratio)) {
        for (int d = 0; d < device; ++d) pixels[size_t(d)].Pixel = int(d / ratio);
        return pixels;
    }
    const int outline = std::max(1, qRound(ratio));
    // Between the outlines lie the cells and the white line after them:
    // board pixels 1 … side − 2, spread evenly over the device pixels there.
    const int inner = device - 2 * outline;
    const qreal pitch = qreal(inner) / (side - 2);
    const auto start = [&](int pixel) { return outline + qRound((pixel - 1) * pitch); };
    // Two cells side by side start the scaled cell size apart, rounded down
    // or up; the white first column and the picture fit the narrower.
    const int firstColumn = std::max(1, int(std::floor(ratio)));
    const int picture = int(std::floor(cell * pitch)) - firstColumn;
    // Device pixels [from, to) for the board pixels first … first + 8 (a
    // cell) or first alone (pictureWidth 0): blank, first, then the picture.
    const auto layOut = [&](int first, int from, int to, int pictureWidth) {
        const int pictureBegin = to - pictureWidth;
        const int columnBegin = pictureBegin - firstColumn;
        for (int d = from; d < columnBegin; ++d) pixels[size_t(d)] = {first, true};
        for (int d = columnBegin; d < pictureBegin; ++d) pixels[size_t(d)] = {first, false};
        for (int d = pictureBegin; d < to; ++d)
            pixels[size_t(d)] = {first + 1 + (d - pictureBegin) * (cell - 1) / pictureWidth, false};
    };
    std::fill_n(pixels.begin(), outline, TDevicePixel{0, false});
    std::fill(pixels.end() - outline, pixels.end(), TDevicePixel{side - 1, false});
    for (int n = 0; n < BoardSize; ++n) {
        const int first = 1 + n * cell;
        layOut(first, start(first), start(first + cell), picture);
    }
    layOut(side - 2, start(side - 2), device - outline, 0);
    return pixels;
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

const std::vector<TDevicePixel>& TBoardView::DevicePixels(qreal ratio)
{
    if (FDevicePixelsRatio != ratio) {
        FDevicePixels = BoardPixelsOfDevicePixels(ratio);
        FDevicePixelsRatio = ratio;
    }
    return FDevicePixels;
}

void TBoardView::UpdateBoard(const QRect& area)
{
    const qreal ratio = devicePixelRatioF();
    if (IsWhole(ratio)) {
        update(area);
        return;
    }
    // The device pixels that show a board pixel of the area, and the blanks
    // whose colour depends on one.
    const std::vector<TDevicePixel>& pixels = DevicePixels(ratio);
    const auto span = [&pixels](int first, int last) {
        int from = int(pixels.size()), to = -1;
        for (int d = 0; d < int(pixels.size()); ++d) {
            const TDevicePixel& pixel = pixels[size_t(d)];
            const bool shows = pixel.Pixel >= first && pixel.Pixel <= last;
            const bool follows = pixel.Blank && pixel.Pixel - 1 >= first && pixel.Pixel - 1 <= last;
            if (shows || follows) {
                from = std::min(from, d);
                to = d;
            }
        }
        return std::pair{from, to};
    };
    const auto [left, right] = span(area.left(), area.right());
    const auto [top, bottom] = span(area.top(), area.bottom());
    if (right < left || bottom < top) return;
    // In window pixels, one more all round: Qt rounds an update's edges to
    // device pixels in its own way.
    update(QRect(QPoint(int(std::floor(left / ratio)) - 1, int(std::floor(top / ratio)) - 1),
        QPoint(int(std::ceil((right + 1) / ratio)), int(std::ceil((bottom + 1) / ratio)))));
}

void TBoardView::Paint(QPainter& painter, const QRect& area, qreal ratio)
{
    if (!FSurface) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (IsWhole(ratio)) {
        const QRect shown = area & FSurface->rect();
        painter.drawImage(shown, *FSurface, shown);
        return;
    }
    const std::vector<TDevicePixel>& pixels = DevicePixels(ratio);
    const int device = int(pixels.size());
    // The device pixels the area touches.
    const QRect touched =
        QRect(QPoint(int(std::floor(area.left() * ratio)), int(std::floor(area.top() * ratio))),
            QPoint(int(std::ceil((area.right() + 1) * ratio)) - 1, int(std::ceil((area.bottom() + 1) * ratio)) - 1))
        & QRect(0, 0, device, device);
    if (touched.isEmpty()) return;
    QImage picture(touched.size(), QImage::Format_RGB32);
    std::vector<QRgb> blankRow(size_t(FSurface->width()));
    for (int y = touched.top(); y <= touched.bottom(); ++y) {
        const TDevicePixel& row = pixels[size_t(y)];
        const QRgb* from = SurfaceRow(*FSurface, row.Pixel);
        if (row.Blank) {
            const QRgb* before = SurfaceRow(*FSurface, row.Pixel - 1);
            std::transform(before, before + blankRow.size(), from, blankRow.begin(), Between);
            from = blankRow.data();
        }
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y - touched.top()));
        for (int x = touched.left(); x <= touched.right(); ++x) {
            const TDevicePixel& column = pixels[size_t(x)];
            *to++ = column.Blank ? Between(from[column.Pixel - 1], from[column.Pixel]) : from[column.Pixel];
        }
    }
    // One image pixel to one device pixel.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(touched.topLeft(), picture);
}

QPoint TBoardView::BoardPixelAt(QPointF position, qreal ratio)
{
    // The device pixel the pointer is in, and the board pixel shown there;
    // beyond the board, the window pixel it is in.
    const std::vector<TDevicePixel>& pixels = DevicePixels(ratio);
    const auto along = [&pixels, ratio](qreal at) {
        const qreal device = std::floor(at * ratio);
        if (device < 0 || device >= qreal(pixels.size())) return int(std::floor(at));
        return pixels[size_t(device)].Pixel;
    };
    return {along(position.x()), along(position.y())};
}

void TBoardView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    Paint(painter, event->rect(), devicePixelRatioF());
}

void TBoardView::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(BoardPixelAt(event->position(), devicePixelRatioF()));
}

void TBoardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit MouseDown(BoardPixelAt(event->position(), devicePixelRatioF()));
}

void TBoardView::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(BoardPixelAt(event->position(), devicePixelRatioF()));
}

} // namespace zorvik
