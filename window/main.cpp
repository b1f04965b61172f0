#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "window/desktop/desktopplatform.h"
#include "window/desktop/desktopstyle.h"
#include "window/gamesession.h"
#include "window/desktop/screenscale.h"

int main(int argc, char* argv[])
{
    // The platform first: the scale policy depends on it.
    zorvik::ApplyPlatformChoice(argc, argv);
    zorvik::RoundScaleToWholePixels(argc, argv);
    // Before QApplication takes -style from the command line.
    const bool ownLook = zorvik::PlayerChoseLook(argc, argv);
    QApplication app(argc, argv);
    zorvik::SetUpApplication();
    zorvik::FollowDesktopLook(ownLook);
    const int status = [&app] {
        zorvik::TGameSession session(zorvik::GameFolder());
        session.Window().show();
        return app.exec();
    }();
    // Qt's Wayland platform (6.4) can hang for good while it tears itself
    // down: its event thread waits for a read that never comes. The session
    // is over and its records are saved by now, so under Wayland the process
    // ends here, without that teardown.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
