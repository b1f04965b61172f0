// The yardstick for the game's start-up: the least a Qt Widgets program does
// to put a window on the screen. It shows an empty window and quits as soon as
// that window has been painted once.
#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

namespace {

class TBareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        // Queued, so the paint completes and reaches the screen first.
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TBareWindow window;
    window.show();
    return app.exec();
}
