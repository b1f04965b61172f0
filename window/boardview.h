#pragma once

#include <QPoint>
#include <QWidget>

class QImage;

namespace zorvik {

// The board area of the main window: shows the board's surface pixel for
// pixel (each pixel a crisp square on high-density screens) and reports every
// mouse press and movement over it in the window's board pixels.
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
    const QImage* FSurface = nullptr;
};

} // namespace zorvik
