// The game as the start-up measurement times it: the very session the game
// assembles, ended as soon as its first board has been painted, so the time
// from exec to a playable window can be taken.
#include <QApplication>

#include "window/desktop/desktopstyle.h"
#include "window/gamesession.h"
#include "quitafterfirstpaint.h"
#include "window/desktop/screenscale.h"

int main(int argc, char* argv[])
{
    zorvik::RoundScaleToWholePixels();
    const bool ownLook = zorvik::PlayerChoseLook(argc, argv);
    QApplication app(argc, argv);
    zorvik::SetUpApplication();
    zorvik::FollowDesktopLook(ownLook);
    zorvik::TGameSession session(zorvik::GameFolder());
    TQuitAfterFirstPaint quitter;
    session.Window().findChild<QWidget*>(QStringLiteral("BoardView"))->installEventFilter(&quitter);
    session.Window().show();
    return app.exec();
}
