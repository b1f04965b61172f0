// A person's hands and eyes in the KWin session of tests/desktop/underkwin.sh,
// for a look by hand or a shell script:
//
//   kwinctl windows                  one line per window: caption, id, frame
//                                    and client rectangles, transient parent,
//                                    active, minimized, maximizable, …
//   kwinctl shot FILE.png [X Y W H]  the screen (or that logical area) as
//                                    KWin composes it, in device pixels
//   kwinctl click X Y                a left click at a point of the screen
//   kwinctl move X Y                 the pointer to a point of the screen
//   kwinctl key CODE...              key presses by Linux key code (15 Tab,
//                                    28 Return, 57 Space, …)
//   kwinctl type TEXT                letters, digits and spaces
//   kwinctl activate ID              KWin activates the window
//   kwinctl minimize ID | restore ID
//   kwinctl place ID X Y             moves the window, its own surface's
//                                    top-left corner to X, Y
//   kwinctl script FILE.js           runs a KWin script; report(text) prints
//   kwinctl version                  KWin's major version
//   kwinctl hold                     keeps a pointer and a keyboard on KWin's
//                                    seat until KWin ends (underkwin.sh runs
//                                    it when ZORVIK_KWINCTL names kwinctl)
//   kwinctl board SHOT.png X Y SIDE  the game's board in a shot, its outer
//                                    square near X, Y (device pixels): outline
//                                    per side, colours, robots
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cstdio>

#include "boardlook.h"
#include "kwinsession.h"

using kwintesting::TKwinSession;

namespace {

int Usage()
{
    std::fputs("usage: kwinctl windows | shot FILE.png [X Y W H] | click X Y | move X Y | key CODE... | type TEXT\n"
               "       | activate ID | minimize ID | restore ID | script FILE.js | version\n",
        stderr);
    return 2;
}

int Done(bool ok, const char* what)
{
    if (!ok) std::fprintf(stderr, "kwinctl: %s failed\n", what);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return Usage();
    if (args[0] == QLatin1String("board") && args.size() == 5) {
        const QImage shot(args[1]);
        if (shot.isNull()) return Done(false, "reading the shot");
        const QRect board = boardlook::FindBoard(shot, {args[2].toInt(), args[3].toInt()}, args[4].toInt());
        std::printf(
            "board at %d,%d: %s\n", board.x(), board.y(), qPrintable(boardlook::LookAtBoard(shot, board).Summary()));
        return 0;
    }
    TKwinSession kwin;
    if (!kwin.Problem().isEmpty()) {
        std::fprintf(stderr, "kwinctl: %s\n", qPrintable(kwin.Problem()));
        return 1;
    }
    const QString command = args[0];
    if (command == QLatin1String("windows") && args.size() == 1) {
        for (const kwintesting::TKwinWindow& window : kwin.Windows())
            std::printf("%s\n", qPrintable(kwintesting::Describe(window)));
        return 0;
    }
    if (command == QLatin1String("shot") && (args.size() == 2 || args.size() == 6)) {
        QRect area;
        if (args.size() == 6) area = QRect(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
        const QImage shot = kwin.Shot(area);
        if (shot.isNull()) std::fprintf(stderr, "kwinctl: %s\n", qPrintable(kwin.Problem()));
        return Done(!shot.isNull() && shot.save(args[1], "PNG"), "shot");
    }
    if ((command == QLatin1String("click") || command == QLatin1String("move")) && args.size() == 3) {
        const QPointF at(args[1].toDouble(), args[2].toDouble());
        return Done(command == QLatin1String("click") ? kwin.Click(at) : kwin.MovePointer(at), "input");
    }
    if (command == QLatin1String("key") && args.size() >= 2) {
        for (const QString& code : args.mid(1)) {
            if (!kwin.PressKey(code.toUInt())) return Done(false, "key");
        }
        return 0;
    }
    if (command == QLatin1String("type") && args.size() == 2) return Done(kwin.Type(args[1]), "type");
    if (command == QLatin1String("activate") && args.size() == 2) return Done(kwin.Activate(args[1]), "activate");
    if (command == QLatin1String("minimize") && args.size() == 2)
        return Done(kwin.SetMinimized(args[1], true), "minimize");
    if (command == QLatin1String("restore") && args.size() == 2)
        return Done(kwin.SetMinimized(args[1], false), "restore");
    if (command == QLatin1String("place") && args.size() == 4)
        return Done(kwin.MoveClientTo(args[1], QPoint(args[2].toInt(), args[3].toInt())), "place");
    if (command == QLatin1String("script") && args.size() == 2) {
        QFile file(args[1]);
        if (!file.open(QIODevice::ReadOnly)) return Done(false, "reading the script");
        const std::optional<QString> answer = kwin.RunScript(QString::fromUtf8(file.readAll()));
        if (answer) std::printf("%s\n", qPrintable(*answer));
        return Done(answer.has_value(), "script");
    }
    if (command == QLatin1String("hold") && args.size() == 1) {
        std::printf("ready\n");
        std::fflush(stdout);
        return Done(kwin.Hold(), "hold");
    }
    if (command == QLatin1String("version") && args.size() == 1) {
        const int version = kwin.Version();
        if (version) std::printf("%d\n", version);
        return Done(version != 0, "version");
    }
    return Usage();
}
