/*
 * Sets up the application, shows the session's window and runs the event loop.
 */
#include <QApplication>

#include "gamesession.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zorvik::SetUpApplication();
    zorvik::TGameSession session(zorvik::GameFolder());
    session.Window().show();
    return app.exec();
}
