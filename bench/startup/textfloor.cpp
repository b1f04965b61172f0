// The yardstick for the game's start-up among programs that show text: the
// least a Qt Widgets program does to put a line of Japanese on the screen. It
// shows one label in the Gothic face the game draws its texts with, 12 pixels
// high, and quits as soon as that label has been painted once.
#include <QApplication>
#include <QFont>
#include <QLabel>

#include "quitafterfirstpaint.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    QLabel label(QStringLiteral("ゾルビック"));
    label.setFont(font);
    TQuitAfterFirstPaint quitter;
    label.installEventFilter(&quitter);
    label.show();
    return app.exec();
}
