// A long session of random play through the real main window, to see that
// its memory stays flat. Every action is a real input event: a key of the
// game's key table sent to the window, the pointer moved onto a cell next to
// the player and a press there, or a click on 新しいゲーム once a game is
// over (and now and then before). The information
// messages are answered with their OK button and a new high score gets a
// typed name and OK, as a player would. The high-score tables are emptied
// before each new game, so every game that ends with a score asks for a
// name. The settings live in memory only.
//
//   zorvik_soak [ACTIONS [SEED]]      (defaults 100000 and 1)
//
// Prints the resident memory (VmRSS) after 1,000 actions, every 10,000
// actions and at the end, with the counts of actions that changed the board,
// information messages and name entries, and what the allocator holds. Exits
// 1 when the session left out a part of play (no board change, no message,
// no name entry) or met a dialog it does not know, never because of a memory
// figure.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>

#include "window/boardsurface.h"
#include "window/gamesession.h"
#include "settingsinmemory.h"
#include "window/tzorvik.h"
#include "dialogs/zvknewrec.h"
#include "dialogs/zvkopt.h"

using zorvik::TZorvikGame;

namespace {

// The resident set of this process in KiB, as the kernel reports it.
long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The keys of the game's key table, each as a press of its own.
struct TKey {
    Qt::Key Code;
    char Text; // 0: a key without text
};

constexpr std::array<TKey, 31> Keys = {{
    {Qt::Key_1, '1'},
    {Qt::Key_2, '2'},
    {Qt::Key_3, '3'},
    {Qt::Key_4, '4'},
    {Qt::Key_6, '6'},
    {Qt::Key_7, '7'},
    {Qt::Key_8, '8'},
    {Qt::Key_9, '9'},
    {Qt::Key_Y, 'y'},
    {Qt::Key_K, 'k'},
    {Qt::Key_U, 'u'},
    {Qt::Key_H, 'h'},
    {Qt::Key_L, 'l'},
    {Qt::Key_B, 'b'},
    {Qt::Key_J, 'j'},
    {Qt::Key_N, 'n'},
    {Qt::Key_Y, 'Y'},
    {Qt::Key_K, 'K'},
    {Qt::Key_U, 'U'},
    {Qt::Key_H, 'H'},
    {Qt::Key_L, 'L'},
    {Qt::Key_B, 'B'},
    {Qt::Key_J, 'J'},
    {Qt::Key_N, 'N'},
    {Qt::Key_Q, 'q'},
    {Qt::Key_Q, 'Q'},
    {Qt::Key_Escape, 0},
    {Qt::Key_Left, 0},
    {Qt::Key_Up, 0},
    {Qt::Key_Right, 0},
    {Qt::Key_Down, 0},
}};

// Answers every modal window as soon as it is shown: OK on a message, a
// typed name and OK on a name entry, a table and a button on the scores and
// settings. Anything else is unexpected and is rejected, so the session can
// go on and still fail.
class TAnswerer : public QObject {
public:
    long FMessages = 0;
    long FNameEntries = 0;
    long FSettings = 0;
    long FUnknown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
                // Answered from the dialog's own modal loop, once it runs.
                QTimer::singleShot(0, dialog, [this, dialog] { Answer(dialog); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Answer(QDialog* dialog)
    {
        if (!dialog->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            ++FMessages;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        } else if (qobject_cast<zorvik::TRecFrm*>(dialog)) {
            ++FNameEntries;
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("RecNameEdt"));
            QTest::keyClicks(field, QStringLiteral("soak%1").arg(FNameEntries % 100));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        } else if (qobject_cast<zorvik::TOptFrm*>(dialog)) {
            // Looks at one table or the other, then by turns sets that game
            // type (a new game) or just closes.
            ++FSettings;
            const QString radio = FSettings % 3 == 0 ? QStringLiteral("RadioButton1") : QStringLiteral("RadioButton2");
            QTest::mouseClick(dialog->findChild<QRadioButton*>(radio), Qt::LeftButton);
            const QString button = FSettings % 2 == 0 ? QStringLiteral("OKBtn") : QStringLiteral("BtnClose");
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        } else {
            ++FUnknown;
            dialog->reject();
        }
    }
};

// What the allocator holds for live blocks and what it has taken from the
// system, in KiB: the first growing means something is kept, the second
// alone means freed memory is not handed back.
long HeapInUseKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

long HeapSizeKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.arena + info.hblkhd) / 1024);
}

// The offscreen platform says for every dialog that it cannot pass on size
// hints; that is no news here. Everything else is printed.
QtMessageHandler StandardHandler = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    StandardHandler(type, context, message);
}

using TBoardCopy = std::array<uint8_t, zorvik::CellCount + 1>;

void CopyBoard(const TZorvikGame& game, TBoardCopy& copy)
{
    for (int32_t n = 1; n <= zorvik::CellCount; ++n) copy[n] = game.Cell(n);
}

bool GameOver(const TZorvikGame& game)
{
    return game.Teleports() <= 0 && game.CanMove(game.PlayerNum()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const long actions = argc > 1 ? std::atol(argv[1]) : 100000;
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
    if (actions < 1) {
        std::fprintf(stderr, "usage: zorvik_soak [ACTIONS [SEED]]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    StandardHandler = qInstallMessageHandler(QuietHandler);

    // The application as the game's own entry sets it up.
    QApplication app(argc, argv);
    zorvik::SetUpApplication();

    TAnswerer answerer;
    app.installEventFilter(&answerer);

    zorvik::TClockRandom dice(seed);
    zorvik::TSettingsInMemory store;
    zorvik::TZorvik window(dice, store);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window never appeared\n");
        return 1;
    }
    window.activateWindow();
    QWindow* native = window.windowHandle();
    auto* newGame = window.findChild<QPushButton*>(QStringLiteral("BtnNewGame"));
    auto* option = window.findChild<QPushButton*>(QStringLiteral("BtnOption"));
    TZorvikGame& game = window.Game();

    std::mt19937 player(static_cast<std::mt19937::result_type>(seed));
    long boardChanges = 0;
    long newGames = 0;
    long firstRss = 0;
    TBoardCopy before{};
    TBoardCopy after{};

    std::printf("%9s %9s %9s %9s %13s %9s %12s %9s %9s\n", "actions", "RSS KiB", "heap KiB", "in use", "board changes",
        "messages", "name entries", "settings", "new games");
    for (long done = 1; done <= actions; ++done) {
        CopyBoard(game, before);
        const int32_t stage = game.Stage();
        const uint32_t pick = player() % 1000;
        if (GameOver(game) || pick == 0) {
            // A game that is over starts afresh, and so does one now and then
            // in play. Emptied tables let the end of every new game with a
            // score ask for a name.
            for (zorvik::THighScoreTable& table : window.HighScores().FTables) table = {};
            QTest::mouseClick(newGame, Qt::LeftButton);
            ++newGames;
        } else if (pick == 1) {
            // Now and then a look at the high scores and the game type.
            QTest::mouseClick(option, Qt::LeftButton);
        } else if (pick < 100) {
            // The pointer goes to one of the eight neighbours, which frames
            // the cells a step may go to, and any button presses there.
            const auto d = zorvik::ReadingOrder[player() % 8];
            const int32_t you = game.PlayerNum();
            if (zorvik::CanGo(you, d)) {
                const QPoint at = zorvik::TBoardSurface::NumToZahyo(zorvik::NeighbourNum(you, d)) + QPoint(4, 4);
                const Qt::MouseButton button = pick < 80 ? Qt::LeftButton : Qt::RightButton;
                QTest::mouseMove(native, at);
                QTest::mouseClick(native, button, {}, at);
            }
        } else {
            const TKey& key = Keys[player() % Keys.size()];
            QTest::sendKeyEvent(QTest::Click, native, key.Code, key.Text, Qt::NoModifier);
        }
        QCoreApplication::processEvents();
        CopyBoard(game, after);
        if (after != before || game.Stage() != stage) ++boardChanges;

        if (done == 1000 || done % 10000 == 0 || done == actions) {
            const long rss = ResidentKiB();
            if (done == 1000) firstRss = rss;
            std::printf("%9ld %9ld %9ld %9ld %13ld %9ld %12ld %9ld %9ld\n", done, rss, HeapSizeKiB(), HeapInUseKiB(),
                boardChanges, answerer.FMessages, answerer.FNameEntries, answerer.FSettings, newGames);
            std::fflush(stdout);
        }
    }

    if (actions >= 1000) {
        const long growth = ResidentKiB() - firstRss;
        std::printf("growth from 1,000 to %ld actions: %ld KiB (target: at most 1024 KiB)\n", actions, growth);
    }
    // A soak that skipped a part of play proves nothing about that part.
    const char* missing = boardChanges == 0 ? "no action changed the board"
        : answerer.FMessages == 0           ? "no information message came up"
        : answerer.FNameEntries == 0        ? "no name entry came up"
        : answerer.FUnknown > 0             ? "a dialog the soak does not know came up"
                                            : nullptr;
    if (missing) {
        std::fprintf(stderr, "%s\n", missing);
        return 1;
    }
    return 0;
}
