// The yardstick for the game's start-up: the least a Qt Widgets program does
// to put a window on the screen. It shows an empty window and quits as soon as
// that window has been painted once.
#include <QApplication>
#include <QWidget>

#include "quitafterfirstpaint.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    TQuitAfterFirstPaint quitter;
    window.installEventFilter(&quitter);
    window.show();
    return app.exec();
}
