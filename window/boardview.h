#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <vector>

class QImage;
class QPainter;

namespace zorvik {

// What one device pixel along a side of the board shows, the same for rows
// and columns, and which board pixel a press on it stands for.
struct TDevicePixel {
    // The board pixel shown there, and the one a press there picks.
    int Pixel = 0;
    // Slack between two cells on a fractional scale: white (black where it
    // crosses the outline) whatever the board holds. A press on it picks
    // Pixel, the white first column of the cell right after it.
    bool Blank = false;
};

// The board's device pixels along a side at the scale `ratio`. At a whole
// scale each board pixel is a square of ratio × ratio device pixels. A board
// pixel cannot cover 1.5 device pixels, so on a fractional scale (1.25,
// 1.5 …, as Wayland sets it for each window) the board is laid out in whole
// device pixels instead, as large as the scale makes it: the outline as thick
// as the scale rounded on all four sides; each cell a whole number of device
// pixels, as near its place as the scale puts it; in every cell the
// sprite's picture (all but its white first row and column) equally large,
// so that every robot looks the same; the white first column equally wide
// in every cell, so that a move hint's frame, drawn over the first columns
// of its cell and the next, is equally thick all round; and what is left
// over in a cell goes blank before its first column.
std::vector<TDevicePixel> BoardPixelsOfDevicePixels(qreal ratio);

// The board area of the main window: shows the board's surface pixel for
// pixel (each pixel a crisp square on high-density screens; on a fractional
// scale, see BoardPixelsOfDevicePixels) and reports every mouse press and
// movement over it as the board pixel shown under the pointer.
class TBoardView : public QWidget {
    Q_OBJECT

public:
    explicit TBoardView(QWidget* parent = nullptr);

    // The image this view shows; it must outlive the view's use of it.
    void Show(const QImage* surface);
    // Repaints the device pixels that show the board pixels in `area`.
    void UpdateBoard(const QRect& area);

    // What the view paints of its surface's `area` (in board pixels) at the
    // scale `ratio`, and the board pixel under the pointer at `position`.
    void Paint(QPainter& painter, const QRect& area, qreal ratio);
    QPoint BoardPixelAt(QPointF position, qreal ratio);

signals:
    // A press of any mouse button, the second press of a double click too.
    void MouseDown(QPoint at);
    void MouseMove(QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // BoardPixelsOfDevicePixels for `ratio`, kept for the scale last asked.
    const std::vector<TDevicePixel>& DevicePixels(qreal ratio);

    const QImage* FSurface = nullptr;
    qreal FDevicePixelsRatio = 0;
    std::vector<TDevicePixel> FDevicePixels;
};

} // namespace zorvik
