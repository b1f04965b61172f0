#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <signal.h>

#include "boardlook.h"
#include "gameinstall.h"
#include "gnomeshell.h"
#include "rules/boardgeometry.h"
#include "window/boardsurface.h"
#include "window/boardview.h"

using namespace gnometesting;

namespace {

const QString MessageTitle = QStringLiteral("情報");

// A deadline for a stuck install or game, not a speed target.
constexpr int Deadline = ShellDeadline;

// The board's white square with its outline, in window pixels.
constexpr int BoardSide = zorvik::TBoardSurface::Side;

// The colours of the player's picture that no other picture has, of a
// robot's head, of a junk heap (which the ally's picture has too) and of
// the ally's picture alone.
constexpr QRgb PlayerColour = 0x008080;
constexpr QRgb RobotColour = 0xFF00FF;
constexpr QRgb JunkHeapColour = 0xFF0000;
constexpr QRgb AllyColour = 0x0080FF;

// What a shot of the screen shows of the board: the board's device pixels
// read through the game's own layout of them (boardview.h), cell by cell.
class TBoardOnScreen {
public:
    TBoardOnScreen(const QImage& shot, QRect board, qreal scale)
        : FShot(shot)
        , FBoard(board)
        , FPixels(zorvik::BoardPixelsOfDevicePixels(scale))
    {
    }

    // The board's outer square in the shot, in device pixels.
    QRect Board() const { return FBoard; }

    // The cell a press on the device pixel `at` of the board stands for.
    int CellAt(QPoint at) const
    {
        if (at.x() < 0 || at.y() < 0 || at.x() >= int(FPixels.size()) || at.y() >= int(FPixels.size())) return 0;
        return zorvik::TBoardSurface::ZahyoToNum(FPixels[at.x()].Pixel, FPixels[at.y()].Pixel);
    }

    // The cells that show `colour`, each with the count of its pixels.
    std::map<int, int> CellsShowing(QRgb colour) const
    {
        std::map<int, int> cells;
        for (int y = 0; y < FBoard.height(); ++y) {
            for (int x = 0; x < FBoard.width(); ++x) {
                if ((FShot.pixel(FBoard.topLeft() + QPoint(x, y)) & 0xFFFFFF) == colour) ++cells[CellAt({x, y})];
            }
        }
        cells.erase(0);
        return cells;
    }

    // The cell most of the player's pixels are in; 0 when none shows.
    int Player() const
    {
        int best = 0, most = 0;
        for (const auto& [cell, count] : CellsShowing(PlayerColour)) {
            if (count > most) best = cell, most = count;
        }
        return best;
    }

    // A cell next to the player that the rules let the player step onto: on
    // the board, free of robots, junk heaps and the ally, with no robot next
    // to it; the diagonals first, the down-right one before all. 0 when
    // there is none.
    int FreeNeighbour(int player) const
    {
        const std::map<int, int> robots = CellsShowing(RobotColour);
        std::set<int> occupied;
        for (const auto& [robot, count] : robots) occupied.insert(robot);
        for (const QRgb colour : {JunkHeapColour, AllyColour}) {
            for (const auto& [cell, count] : CellsShowing(colour)) occupied.insert(cell);
        }
        const auto robotNear = [&](int cell) {
            for (const auto& [robot, count] : robots) {
                if (std::abs(zorvik::Column(robot) - zorvik::Column(cell)) <= 1
                    && std::abs(zorvik::Row(robot) - zorvik::Row(cell)) <= 1)
                    return true;
            }
            return false;
        };
        for (const zorvik::TDirection direction : {zorvik::drDownRight, zorvik::drUpLeft, zorvik::drUpRight,
                 zorvik::drDownLeft, zorvik::drRight, zorvik::drDown, zorvik::drLeft, zorvik::drUp}) {
            if (!zorvik::CanGo(player, direction)) continue;
            const int cell = zorvik::NeighbourNum(player, direction);
            if (!occupied.count(cell) && !robotNear(cell)) return cell;
        }
        return 0;
    }

    // The colours a cell shows, for a message.
    QString Describe(int cell) const
    {
        std::set<QRgb> colours;
        for (int y = 0; y < FBoard.height(); ++y) {
            for (int x = 0; x < FBoard.width(); ++x) {
                if (CellAt({x, y}) == cell) colours.insert(FShot.pixel(FBoard.topLeft() + QPoint(x, y)) & 0xFFFFFF);
            }
        }
        QStringList names;
        for (const QRgb colour : colours) names << QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0'));
        return names.join(u' ');
    }

    // The device pixel, within the board, farthest right and down (`last`)
    // or farthest left and up that a press on stands for the cell: a corner
    // of its strip.
    QPoint Corner(int cell, bool last) const
    {
        QPoint corner(-1, -1);
        for (int i = 0; i < int(FPixels.size()); ++i) {
            const int there = CellAt({i, i}); // the column of x = i, the row of y = i
            if (there == 0) continue;
            if (zorvik::Column(there) == zorvik::Column(cell) && (last || corner.x() < 0)) corner.setX(i);
            if (zorvik::Row(there) == zorvik::Row(cell) && (last || corner.y() < 0)) corner.setY(i);
        }
        return corner;
    }

private:
    QImage FShot;
    QRect FBoard;
    std::vector<zorvik::TDevicePixel> FPixels;
};

} // namespace

// The real game, installed from source into ~/.local as a player does it
// (`cmake --install build --prefix ~/.local`), started from there under a
// real GNOME Shell on Wayland (undergnome.sh) without a platform chosen for
// it, as the desktop's menu starts it; ~/.local/bin (or wherever the build
// puts the game in a prefix) is not on PATH. The
// shell tells which window is where, whose child it is, what its title bar
// offers and which has the keyboard.
class TestGnomeGame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsWhereItsPixelsAreShownOneToOne();
    void knownByItsDesktopEntry();
    void scoresDialogStaysOverTheGameWithTheKeys();
    void boardCrispOnTheScreen();
    void pressOnTheStripOfACellActsOnIt();

private:
    // Whether the monitor's scale is not whole (125 %, 150 %, 175 %).
    bool Fractional() const { return m_scale != std::floor(m_scale); }
    // Puts the main window's frame at `place`, where its client area starts
    // on a whole device pixel at the scales tested (the title bars are
    // multiples of 4 pixels high too); its frame then.
    QJsonObject MoveMainTo(QPoint place);
    // The board in a shot of the screen, its outer square in device pixels;
    // empty when it does not show there.
    QRect BoardIn(const QImage& shot);
    // Takes shots of the screen until one shows the board where the shell
    // then says the main window is (m_main, kept up to date) and `ready`
    // holds for it, or the deadline passes; that shot and the board in it.
    void AwaitBoardShot(
        QImage& shot, QRect& board, const std::function<bool(const QImage& shot, const QRect& board)>& ready);
    // The board as the first shot that shows the player on it has it.
    TBoardOnScreen AwaitPlayerShown();
    // Presses a corner of the strip of a free cell next to the player (see
    // TBoardOnScreen::Corner); what went wrong, or empty when the player
    // stepped there. Sets `goOn` false when no cell next to the player is
    // free to step on (and says so), or when the step left the player none.
    QString StepByPress(bool lastCorner, bool& goOn);
    // The teleport key, once the game's window has the keyboard, and Return
    // on the message that may then come up; true once the player shows
    // elsewhere.
    bool Teleport();

    // Where the probe writes down the presses, and the last press there.
    QString LastPress() const;

    qreal m_scale = 1;
    QTemporaryDir m_presses;
    QString m_game;
    std::unique_ptr<QProcess> m_process;
    QJsonObject m_main;
};

void TestGnomeGame::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("ZORVIK_SHELLCTL"), "run this test under tests/desktop/undergnome.sh");
    QVERIFY2(Shell({QStringLiteral("ready")}).isEmpty(), "GNOME Shell does not answer");
    QString why;
    m_game = InstallGame(why);
    QVERIFY2(!m_game.isEmpty(), qPrintable(why));
    QVERIFY(!qEnvironmentVariable("PATH").split(u':').contains(QFileInfo(m_game).path()));
    m_scale = ShellScale();
    QVERIFY(m_scale >= 1);
}

void TestGnomeGame::init()
{
    m_process = std::make_unique<QProcess>();
    // The probe's account of each press goes into a failure's message.
    m_process->setProcessEnvironment(GameEnvironment(m_presses.filePath(QStringLiteral("presses"))));
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(m_game, {});
    QVERIFY(m_process->waitForStarted());
    m_main = AwaitShellWindow(MainTitle);
    QVERIFY2(!m_main.isEmpty(), "the game's window never came up");
    // Until the board shows where the shell says the window is: the game
    // has painted it, and the window is where presses and clicks aim. (A
    // board that Xwayland resamples cannot be found so; there the window
    // only has to be up.)
    if (Fractional() && !ZORVIK_GAME_TITLE_BAR_BUILT) return;
    QImage shot;
    QRect board;
    AwaitBoardShot(
        shot, board, [](const QImage& shown, const QRect& at) { return boardlook::LookAtBoard(shown, at).Robots > 0; });
    QVERIFY2(!board.isEmpty(), "the game's board never showed in its window");
}

void TestGnomeGame::cleanup()
{
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        QVERIFY(m_process->waitForFinished(Deadline));
    }
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 0);
    m_process.reset();
    (void)QTest::qWaitFor([] { return ShellWindow(MainTitle).isEmpty(); }, Deadline);
}

// At a whole scale through the session's Xwayland, where the shell draws
// the title bar, with only what the fixed-size window can do: no maximise.
// At a fractional scale, where Xwayland's windows are shrunk from the next
// whole scale, on Qt's Wayland platform with the game's own title bar
// (where the game was built with it).
void TestGnomeGame::runsWhereItsPixelsAreShownOneToOne()
{
    const bool native = Fractional() && ZORVIK_GAME_TITLE_BAR_BUILT;
    QCOMPARE(m_main[QStringLiteral("x11")].toBool(), !native);
    QCOMPARE(m_main[QStringLiteral("clientDecorated")].toBool(), native);
    QVERIFY(!m_main[QStringLiteral("canMaximize")].toBool());
    QVERIFY(m_main[QStringLiteral("canMinimize")].toBool());
}

// The shell matches the window with the installed desktop entry, which it
// keeps only if it finds the program that the entry starts: the top bar
// then names the game and shows its icon, not an unknown app.
void TestGnomeGame::knownByItsDesktopEntry()
{
    // The shell reads the applications folder again a moment after the
    // install changed it.
    QByteArray app;
    (void)QTest::qWaitFor(
        [&] {
            app = Shell(
                {QStringLiteral("eval"),
                    QStringLiteral(
                        "(() => { const w = global.display.list_all_windows().find(w => w.get_title() === 'Zorvik 2');"
                        " const app = w && imports.gi.Shell.WindowTracker.get_default().get_window_app(w);"
                        " return app ? app.get_id() : null; })()")})
                      .trimmed();
            return app == "\"io.github.zorvik.Zorvik2.desktop\"";
        },
        Deadline);
    QCOMPARE(app, QByteArray("\"io.github.zorvik.Zorvik2.desktop\""));
}

// The button clicked as a player clicks it: the dialog opens centred over
// the game, its child, without minimise or maximise; a click on the board
// leaves it the keyboard, so Return then ends it.
void TestGnomeGame::scoresDialogStaysOverTheGameWithTheKeys()
{
    Click(OnScreen(m_main, OptionButton.center()));
    const QJsonObject dialog = AwaitShellWindow(ScoresTitle);
    QVERIFY2(!dialog.isEmpty(), "the scores dialog never came up");
    const QRect main = Frame(ShellWindow(MainTitle)), shown = Frame(dialog);
    const QString where = DescribeOver(shown, main);
    const QPointF off = QRectF(shown).center() - QRectF(main).center();
    QVERIFY2(qAbs(off.x()) <= 24 && qAbs(off.y()) <= 24, qPrintable(where));
    QVERIFY2(ShellScreen().contains(shown), qPrintable(where));
    QCOMPARE(dialog[QStringLiteral("transientFor")].toString(), MainTitle);
    QVERIFY(!dialog[QStringLiteral("canMinimize")].toBool());
    QVERIFY(!dialog[QStringLiteral("canMaximize")].toBool());
    QVERIFY(dialog[QStringLiteral("focus")].toBool());

    // A corner of the board that the dialog leaves free.
    QPoint board;
    for (const QPoint corner : {QPoint(12, 12), QPoint(432, 12), QPoint(12, 432), QPoint(432, 432)}) {
        board = OnScreen(m_main, corner);
        if (!shown.contains(board)) break;
    }
    Click(board);
    Shell({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(QTest::qWaitFor([] { return ShellWindow(ScoresTitle).isEmpty(); }, Deadline),
        "Return after a click on the board did not reach the dialog");
    QVERIFY(m_process->state() == QProcess::Running);
}

QJsonObject TestGnomeGame::MoveMainTo(QPoint place)
{
    Shell({QStringLiteral("eval"),
        QStringLiteral("global.display.list_all_windows().find(w => w.get_title() === 'Zorvik 2')"
                       ".move_frame(true, %1, %2)")
            .arg(place.x())
            .arg(place.y())});
    QJsonObject main;
    (void)QTest::qWaitFor(
        [&] {
            main = ShellWindow(MainTitle);
            return Frame(main).topLeft() == place;
        },
        Deadline);
    return main;
}

QRect TestGnomeGame::BoardIn(const QImage& shot)
{
    const QPoint client = OnScreen(m_main, {0, 0});
    const QPoint near(qRound(client.x() * m_scale), qRound(client.y() * m_scale));
    return boardlook::FindBoard(shot, near, qRound(BoardSide * m_scale));
}

void TestGnomeGame::AwaitBoardShot(
    QImage& shot, QRect& board, const std::function<bool(const QImage& shot, const QRect& board)>& ready)
{
    (void)QTest::qWaitFor(
        [&] {
            m_main = ShellWindow(MainTitle);
            shot = ShellShot();
            board = shot.isNull() || m_main.isEmpty() ? QRect() : BoardIn(shot);
            return !board.isEmpty() && ready(shot, board);
        },
        Deadline);
}

TBoardOnScreen TestGnomeGame::AwaitPlayerShown()
{
    QImage shot;
    QRect board;
    AwaitBoardShot(shot, board,
        [&](const QImage& shown, const QRect& at) { return TBoardOnScreen(shown, at, m_scale).Player() != 0; });
    return TBoardOnScreen(shot, board, m_scale);
}

// The board as the shell shows it: the outline equally thick all round,
// only white, black and the pictures' own colours, every robot one picture.
void TestGnomeGame::boardCrispOnTheScreen()
{
    if (Fractional() && !ZORVIK_GAME_TITLE_BAR_BUILT)
        QSKIP("built without the game's own Wayland title bar: through Xwayland the board is soft at a fractional "
              "scale (see the README)");
    m_main = MoveMainTo({100, 100});
    QCOMPARE(Frame(m_main).topLeft(), QPoint(100, 100));
    QImage shot;
    QRect board;
    boardlook::TBoardLook look;
    // Until the board's first picture is up.
    AwaitBoardShot(shot, board, [&](const QImage& shown, const QRect& at) {
        look = boardlook::LookAtBoard(shown, at);
        return look.Robots > 0;
    });
    const QString seen =
        QStringLiteral("scale %1, board at %2,%3: %4").arg(m_scale).arg(board.x()).arg(board.y()).arg(look.Summary());
    QVERIFY2(look.Robots > 0, qPrintable(seen));
    const int outline = qRound(m_scale);
    for (const boardlook::TBoardSide& each : {look.Left, look.Top, look.Right, look.Bottom})
        QVERIFY2(each.MinBlack == outline && each.MaxBlack == outline && each.Grey == 0, qPrintable(seen));
    QVERIFY2(look.DistinctRobots == 1, qPrintable(seen));
    QVERIFY2(look.Colours <= 12, qPrintable(seen));
    // As large as the scale makes it, nothing cut: the outline ends right at
    // the board's size.
    const auto black = [&](QPoint p) { return (shot.pixel(p) & 0xFFFFFF) == 0; };
    QVERIFY2(black({board.right(), board.center().y()}) && !black({board.right() + 1, board.center().y()}),
        qPrintable(seen));
    QVERIFY2(black({board.center().x(), board.bottom()}) && !black({board.center().x(), board.bottom() + 1}),
        qPrintable(seen));
}

QString TestGnomeGame::StepByPress(bool lastCorner, bool& goOn)
{
    goOn = true;
    const TBoardOnScreen before = AwaitPlayerShown();
    const QRect board = before.Board();
    const int player = before.Player();
    if (player == 0) return QStringLiteral("the player does not show on the board");
    const int target = before.FreeNeighbour(player);
    if (target == 0) {
        goOn = false;
        return QStringLiteral("robots next to every cell around the player");
    }

    const QPoint corner = before.Corner(target, lastCorner);
    const QPoint beyond = corner + (lastCorner ? QPoint(1, 1) : QPoint(-1, -1));
    if (before.CellAt(corner) != target || before.CellAt(beyond) == target)
        return QStringLiteral("no strip found for cell %1").arg(target);
    const QPointF device = QPointF(board.topLeft() + corner) + QPointF(0.5, 0.5);
    Click(device / m_scale);
    // The step shows on the board, unless the robots' turn after it leaves
    // the player no step: the message that says so then comes up over the
    // board, and ends the presses.
    int now = player;
    bool message = false;
    (void)QTest::qWaitFor(
        [&] {
            message = !ShellWindow(MessageTitle).isEmpty();
            if (message) return true;
            const QImage after = ShellShot();
            now = after.isNull() ? 0 : TBoardOnScreen(after, board, m_scale).Player();
            return now == target;
        },
        Deadline);
    if (message) goOn = false;
    if (message || now == target) return {};
    return QStringLiteral("from cell %1 a press on device pixel %2,%3 of the board (cell %4, showing %5) left the "
                          "player at cell %6; %7")
        .arg(player)
        .arg(corner.x())
        .arg(corner.y())
        .arg(target)
        .arg(before.Describe(target))
        .arg(now)
        .arg(LastPress());
}

QString TestGnomeGame::LastPress() const
{
    QFile file(m_presses.filePath(QStringLiteral("presses")));
    const QStringList lines = file.open(QIODevice::ReadOnly)
        ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
        : QStringList();
    if (lines.isEmpty()) return QStringLiteral("the board had no press");
    // Window pixels and the board's scale then: the device pixel and the
    // cell the board took the press for.
    const QStringList fields = lines.last().split(u' ');
    if (fields.size() != 3) return QStringLiteral("the board's last press: ") + lines.last();
    const qreal ratio = fields[2].toDouble();
    const QPoint device(int(std::floor(fields[0].toDouble() * ratio)), int(std::floor(fields[1].toDouble() * ratio)));
    const std::vector<zorvik::TDevicePixel> pixels = zorvik::BoardPixelsOfDevicePixels(ratio);
    const auto along = [&](int d) { return d >= 0 && d < int(pixels.size()) ? pixels[size_t(d)].Pixel : -1; };
    return QStringLiteral("the board's last press (%1 of them) at %2,%3 window pixels, scale %4: device pixel %5,%6, "
                          "cell %7")
        .arg(lines.size())
        .arg(fields[0], fields[1], fields[2])
        .arg(device.x())
        .arg(device.y())
        .arg(zorvik::TBoardSurface::ZahyoToNum(along(device.x()), along(device.y())));
}

bool TestGnomeGame::Teleport()
{
    const int before = AwaitPlayerShown().Player();
    if (!QTest::qWaitFor([] { return ShellWindow(MainTitle)[QStringLiteral("focus")].toBool(); }, Deadline))
        return false;
    Shell({QStringLiteral("key"), QStringLiteral("q")});
    int after = before;
    (void)QTest::qWaitFor(
        [&] {
            if (ShellWindow(MessageTitle)[QStringLiteral("focus")].toBool()) {
                Shell({QStringLiteral("key"), QStringLiteral("Return")});
                return false;
            }
            after = ShellWindow(MessageTitle).isEmpty() ? AwaitPlayerShown().Player() : before;
            return after != before && after != 0;
        },
        Deadline);
    return after != before && after != 0;
}

// Eight presses, each on a cell next to the player: by turns on the last
// device pixels that stand for it (its right and bottom edge) and on the
// first ones (its left and top edge). The player steps there each time. A
// pointer position rounded down, or a layout of its own for input, stands
// for a neighbouring cell on some of these strips (which of them depends on
// where the board puts the player).
void TestGnomeGame::pressOnTheStripOfACellActsOnIt()
{
    if (Fractional() && !ZORVIK_GAME_TITLE_BAR_BUILT)
        QSKIP("built without the game's own Wayland title bar: through Xwayland the board is resampled");
    m_main = MoveMainTo({100, 100});
    int teleports = 0;
    for (int press = 0; press < 8; ++press) {
        const bool last = press % 2 == 0;
        bool goOn = true;
        const QString failure = StepByPress(last, goOn);
        // A first board that leaves the player no step: somewhere else.
        if (!goOn && press == 0 && !failure.isEmpty() && teleports < 5) {
            ++teleports;
            QVERIFY(Teleport());
            --press;
            continue;
        }
        QVERIFY2(goOn || press > 0, qPrintable(failure));
        // Robots that have come up beside the player end the presses there.
        if (!goOn) break;
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

QTEST_GUILESS_MAIN(TestGnomeGame)
#include "tst_gnomegame.moc"
