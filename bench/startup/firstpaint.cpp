// The game as the start-up measurement times it: the very session the game
// assembles, ended as soon as its first board has been painted, so the time
// from exec to a playable window can be taken.
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "gamesession.h"

namespace {

class TQuitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QApplication::quit); // after the paint is done
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zorvik::SetUpApplication();
    zorvik::TGameSession session(zorvik::GameFolder());
    TQuitAfterFirstPaint quitter;
    session.Window().findChild<QWidget*>(QStringLiteral("BoardView"))->installEventFilter(&quitter);
    session.Window().show();
    return app.exec();
}
