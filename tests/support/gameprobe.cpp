// Loaded into the real game by Qt itself (QT_LOAD_TESTABILITY=1 makes every
// Qt application load libqttestability and call qt_testability_init while its
// application object is set up), so a test can watch a game, a packaged one
// too, that has no switch of its own for this. Each look is asked for by an
// environment variable that names the PNG file to write; each file is written
// beside its name and then renamed, so it appears complete or not at all.
//
// ZORVIK_PROBE_SHOT: once the board has been painted and put on screen, what
// the screen shows of the board. Under Wayland no client may read the
// screen: there it is the board as the game painted it, once the compositor
// has taken the window and exposed it.
//
// ZORVIK_PROBE_WINDOW: once the main window has been painted and every event
// then waiting has been handled (a platform theme's settings among them),
// the window as it draws itself, and first a report beside it (the same name
// with ".txt"), one tab-separated line each:
//
//   scale    <device pixels per window pixel>
//   font     <the application's font, as QFont::toString() writes it>
//   palette  <the application's window colour> <its window-text colour>
//   scheme   <the colour scheme Qt takes the desktop's to be: light, dark or
//            unknown, where Qt (before 6.5) does not tell>
//   platform <the platform Qt runs the game on: xcb, wayland, offscreen …>
//   control  <name> <x> <y> <width> <height> <face> <pixel size> <text>
//
// with a control line for every label, button and text field of the window
// (positions within the window).
//
// ZORVIK_PROBE_FOCUS: whenever the game takes the keyboard into another of
// its windows, or from all of them, that window's number and title (see
// below; empty for none), written anew. A compositor's word that a window
// is active comes first; the game takes the activation when it has handled
// it, and keys that arrive before then reach a freshly opened dialog itself,
// not its fields.
//
// ZORVIK_PROBE_PLAY: from the player's first click on the legend (Label1,
// where a click does nothing in the game) on, plays as a person pressing
// keys might (teleports while there are any,
// then steps in random directions), answers the messages that say to
// teleport, and stops at the game-over message, leaving it up; then it
// writes the file named, with the number and title of that message's
// window. A test so reaches the game's end, and with low enough high scores
// its name dialog, in the real game, after input of its own: a desktop
// grants the game's later requests by the last input the game had from it.
//
// ZORVIK_PROBE_PRESSES: every press of a mouse button on the board as the
// board has it, one line each, appended: its position in window pixels and
// the board's device pixels per window pixel then.
//
// A window's number tells it from every other window of the game, those of
// the same title before it too (each message of the game is "情報"): the
// probe counts the windows as it first meets them, and writes the number, a
// tab and the title.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStyleHints>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

// The window's number and title, as the probe writes them.
QByteArray Named(QWindow* window)
{
    static int counted = 0;
    const char* const property = "zorvikProbeNumber";
    if (!window->property(property).isValid()) window->setProperty(property, ++counted);
    return QByteArray::number(window->property(property).toInt()) + '\t' + window->title().toUtf8();
}

bool SaveWhole(const QImage& image, const QString& path)
{
    const QString part = path + QStringLiteral(".part");
    return image.save(part, "PNG") && QFile::rename(part, path);
}

// Waits for the first paint of the widget named `name`; once the events then
// waiting are handled (the paint reaches the screen only after its event),
// `look` takes its look, and is asked again a little later while it finds
// nothing to see yet.
class TFirstPaintProbe : public QObject {
public:
    TFirstPaintProbe(QString name, std::function<bool(QWidget&)> look)
        : FName(std::move(name))
        , FLook(std::move(look))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FWidget && event->type() == QEvent::Paint && watched->objectName() == FName) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                FWidget = widget;
                QTimer::singleShot(0, this, &TFirstPaintProbe::Look);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Look()
    {
        if (FWidget && !FLook(*FWidget)) QTimer::singleShot(20, this, &TFirstPaintProbe::Look);
    }

    QString FName;
    std::function<bool(QWidget&)> FLook;
    QPointer<QWidget> FWidget;
};

// False while there is nothing on screen yet.
bool ShotOfBoard(QWidget& board, const QString& path)
{
    QWidget* window = board.window();
    const QPoint at = board.mapTo(window, QPoint(0, 0));
    const bool readable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QPixmap screen = !readable
        ? (window->windowHandle()->isExposed() ? board.grab() : QPixmap())
        : board.screen()->grabWindow(window->winId(), at.x(), at.y(), board.width(), board.height());
    if (screen.isNull()) return false;
    if (!SaveWhole(screen.toImage(), path))
        std::fprintf(stderr, "game probe: cannot write %s\n", qPrintable(path));
    else
        std::fprintf(stderr, "game probe: board on screen, saved to %s\n", qPrintable(path));
    return true;
}

QString ColourScheme()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Light: return QStringLiteral("light");
    case Qt::ColorScheme::Dark: return QStringLiteral("dark");
    case Qt::ColorScheme::Unknown: break;
    }
#endif
    return QStringLiteral("unknown");
}

bool WriteReport(QWidget& window, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    const QPalette palette = QApplication::palette();
    out << "scale\t" << window.devicePixelRatioF() << '\n'
        << "font\t" << QApplication::font().toString() << '\n'
        << "palette\t" << palette.color(QPalette::Window).name() << '\t' << palette.color(QPalette::WindowText).name()
        << '\n'
        << "scheme\t" << ColourScheme() << '\n'
        << "platform\t" << QGuiApplication::platformName() << '\n';
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->window() != &window) continue;
        if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control)
            && !qobject_cast<QLineEdit*>(control))
            continue;
        const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
        const QFontInfo face(control->font());
        out << "control\t" << control->objectName() << '\t' << place.x() << '\t' << place.y() << '\t' << place.width()
            << '\t' << place.height() << '\t' << face.family() << '\t' << face.pixelSize() << '\t'
            << control->property("text").toString() << '\n';
    }
    return file.flush();
}

bool ShotOfWindow(QWidget& window, const QString& path)
{
    // Drawn as the window draws itself on the screen, one image pixel per
    // device pixel (Qt's offscreen screen would hand back its picture of the
    // window in window pixels).
    if (!WriteReport(window, path + QStringLiteral(".txt")) || !SaveWhole(window.grab().toImage(), path))
        std::fprintf(stderr, "game probe: cannot write %s\n", qPrintable(path));
    else
        std::fprintf(stderr, "game probe: window on screen, saved to %s\n", qPrintable(path));
    return true;
}

// Plays on, from the first input the main window gets from the desktop,
// until the game is over. Keys are posted to the main window, as the
// platform would deliver them.
class TPlayer : public QObject {
public:
    TPlayer(QWidget& window, QString path)
        : QObject(QCoreApplication::instance())
        , FWindow(&window)
        , FPath(std::move(path))
    {
        FTimer.setInterval(1);
        connect(&FTimer, &QTimer::timeout, this, &TPlayer::Tick);
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a click on the legend: a test that clicks the game's own
        // controls, or types, does not want the game played under it.
        if (event->spontaneous() && event->type() == QEvent::MouseButtonPress && FWindow) {
            const auto* legend = FWindow->findChild<QWidget*>(QStringLiteral("Label1"));
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (legend && QRect(legend->mapTo(FWindow, QPoint(0, 0)), legend->size()).contains(at)) {
                watched->removeEventFilter(this);
                FTimer.start();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Tick()
    {
        if (!FWindow) return FTimer.stop();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (box->text().contains(QStringLiteral("ゲームオーバー"))) {
                if (!box->windowHandle()) return;
                FTimer.stop();
                QSaveFile done(FPath);
                if (!done.open(QIODevice::WriteOnly) || done.write(Named(box->windowHandle())) < 0 || !done.commit())
                    std::fprintf(stderr, "game probe: cannot write %s\n", qPrintable(FPath));
                else
                    std::fprintf(stderr, "game probe: the game is over\n");
            } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            }
            return;
        }
        if (QApplication::activeModalWidget() || !FWindow->windowHandle()) return;
        const auto* teleports = FWindow->findChild<QWidget*>(QStringLiteral("EditTeleport"));
        const bool canTeleport = teleports && teleports->property("text").toString().toInt() > 0;
        static const char Keys[] = "12346789";
        const char key = canTeleport ? 'q' : Keys[QRandomGenerator::global()->bounded(8)];
        const int code = key == 'q' ? Qt::Key_Q : Qt::Key_0 + (key - '0');
        QCoreApplication::postEvent(
            FWindow->windowHandle(), new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(QLatin1Char(key))));
        QCoreApplication::postEvent(FWindow->windowHandle(),
            new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, QString(QLatin1Char(key))));
    }

    QPointer<QWidget> FWindow;
    QString FPath;
    QTimer FTimer;
};

bool StartPlaying(QWidget& window, const QString& path)
{
    new TPlayer(window, path);
    return true;
}

void Watch(const char* variable, const QString& widgetName, bool (*look)(QWidget&, const QString&))
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty()) return;
    QCoreApplication* app = QCoreApplication::instance();
    auto* probe = new TFirstPaintProbe(widgetName, [look, path](QWidget& widget) { return look(widget, path); });
    probe->setParent(app);
    app->installEventFilter(probe);
}

void ReportFocus(const QString& path)
{
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [path](QWindow* window) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || (window && file.write(Named(window)) < 0) || !file.commit())
            std::fprintf(stderr, "game probe: cannot write %s\n", qPrintable(path));
    });
}

// Writes down every press on the board, as it reaches the board.
class TPressLog : public QObject {
public:
    explicit TPressLog(const QString& path)
        : QObject(QCoreApplication::instance())
        , FFile(path)
    {
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            std::fprintf(stderr, "game probe: cannot write %s\n", qPrintable(path));
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->objectName() == QLatin1String("BoardView")) {
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            const qreal ratio = static_cast<QWidget*>(watched)->devicePixelRatioF();
            FFile.write(QStringLiteral("%1 %2 %3\n").arg(at.x(), 0, 'f', 4).arg(at.y(), 0, 'f', 4).arg(ratio).toUtf8());
            FFile.flush();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QFile FFile;
};

} // namespace

extern "C" Q_DECL_EXPORT void qt_testability_init()
{
    const QString focus = qEnvironmentVariable("ZORVIK_PROBE_FOCUS");
    if (!focus.isEmpty()) ReportFocus(focus);
    const QString presses = qEnvironmentVariable("ZORVIK_PROBE_PRESSES");
    if (!presses.isEmpty()) new TPressLog(presses);
    Watch("ZORVIK_PROBE_SHOT", QStringLiteral("BoardView"), ShotOfBoard);
    Watch("ZORVIK_PROBE_WINDOW", QStringLiteral("TZorvik"), ShotOfWindow);
    Watch("ZORVIK_PROBE_PLAY", QStringLiteral("TZorvik"), StartPlaying);
}
