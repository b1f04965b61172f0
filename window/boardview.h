#pragma once

#include <QPoint>
#include <QWidget>

#include <vector>

class QImage;
class QPainter;

namespace zorvik {

// On a screen of a fractional scale (1.25, 1.5 …, as Wayland sets it for
// each window), the board pixel that each device pixel along a side of the
// board shows, the same for rows and columns. A board pixel cannot cover
// 1.5 device pixels, so the board is drawn in whole device pixels instead:
// the outline as thick as the scale rounded, on all four sides; each cell a
// whole number of device pixels, as near its place as the scale puts it;
// and in every cell the sprite's picture (all but its white first row and
// column) equally large, so that every robot looks the same. The white
// first row and column of the cells take up what is left over.
std::vector<int> BoardPixelsOfDevicePixels(qreal ratio);

// The board area of the main window: shows the board's surface pixel for
// pixel (each pixel a crisp square on high-density screens; on a fractional
// scale, see BoardPixelsOfDevicePixels) and reports every mouse press and
// movement over it in the window's board pixels.
class TBoardView : public QWidget {
    Q_OBJECT

public:
    explicit TBoardView(QWidget* parent = nullptr);

    // The image this view shows; it must outlive the view's use of it.
    void Show(const QImage* surface);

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
    void PaintInDevicePixels(QPainter& painter, const QRect& area, qreal ratio);

    const QImage* FSurface = nullptr;
    // BoardPixelsOfDevicePixels for the scale last painted at.
    qreal FSourcesRatio = 0;
    std::vector<int> FSources;
};

} // namespace zorvik
