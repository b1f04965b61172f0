// Loaded into the game by Qt itself (QT_LOAD_TESTABILITY=1 makes every Qt
// application load libqttestability and call qt_testability_init while its
// application object is set up), so the test can watch a packaged binary
// that has no switch of its own for this. Once the board has been painted
// and put on screen, the probe takes what the screen shows of the board and
// saves it as the PNG file named by ZORVIK_PROBE_SHOT, written beside it
// first and then renamed, so the file appears complete or not at all.
// Under Wayland no client may read the screen: there the probe saves the
// board as the game painted it, once the compositor has taken the window
// and exposed it.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class TFirstBoardProbe : public QObject {
public:
    explicit TFirstBoardProbe(QString shot)
        : FShot(std::move(shot))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FBoard && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("BoardView")) {
            if (auto* board = qobject_cast<QWidget*>(watched)) {
                FBoard = board;
                // The paint is done and flushed to the screen only after
                // this event has been handled.
                QTimer::singleShot(0, this, &TFirstBoardProbe::TakeShot);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void TakeShot()
    {
        if (!FBoard) return;
        QWidget* window = FBoard->window();
        const QPoint at = FBoard->mapTo(window, QPoint(0, 0));
        const bool readable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        const QPixmap screen = !readable
            ? (window->windowHandle()->isExposed() ? FBoard->grab() : QPixmap())
            : FBoard->screen()->grabWindow(window->winId(), at.x(), at.y(), FBoard->width(), FBoard->height());
        if (screen.isNull()) {
            // Nothing on screen yet: look again a little later.
            QTimer::singleShot(20, this, &TFirstBoardProbe::TakeShot);
            return;
        }
        const QString part = FShot + QStringLiteral(".part");
        if (!screen.toImage().save(part, "PNG") || !QFile::rename(part, FShot)) {
            std::fprintf(stderr, "first board probe: cannot write %s\n", qPrintable(FShot));
            return;
        }
        std::fprintf(stderr, "first board probe: board on screen, saved to %s\n", qPrintable(FShot));
    }

    QString FShot;
    QPointer<QWidget> FBoard;
};

} // namespace

extern "C" Q_DECL_EXPORT void qt_testability_init()
{
    const QString shot = qEnvironmentVariable("ZORVIK_PROBE_SHOT");
    if (shot.isEmpty()) return;
    QCoreApplication* app = QCoreApplication::instance();
    auto* probe = new TFirstBoardProbe(shot);
    probe->setParent(app);
    app->installEventFilter(probe);
}
