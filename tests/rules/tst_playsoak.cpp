/*
 * Plays long games from fixed seeds and compares the game with a simple model after each action.
 * The model is a list of board snapshots, one for each step that can still be undone, and an undo
 * must bring back the newest. CheckInvariants holds the rules that need no model, such as one
 * player on the board and a score that follows from the robot counts. A second test plays by a
 * fixed rule until a step ends the game, then undoes that step.
 */
#include <QTest>

#include <random>

#include "boardpicture.h"
#include "scriptedrandom.h"

using zorvik::TTurnOutcome;
using zorvik::TZorvikGame;

namespace {

// Copies the board into bytes that can be kept and compared whole. Cells are numbered from 1, so
// cell n goes to index n − 1.
QByteArray Board(const TZorvikGame& game)
{
    QByteArray cells(zorvik::CellCount, '\0');
    for (int n = 1; n <= zorvik::CellCount; ++n) cells[n - 1] = char(game.Cell(n));
    return cells;
}

// How many actions each row plays; ZORVIK_SOAK_ACTIONS raises it for a soak.
int Actions()
{
    // An unset variable or one that is not a number reads as 0 and so falls back to 20000.
    const int fromEnv = qEnvironmentVariableIntValue("ZORVIK_SOAK_ACTIONS");
    return fromEnv > 0 ? fromEnv : 20000;
}

} // namespace

// Random play in every game type, checking the game's promises after every
// single action.
class TestPlaySoak : public QObject {
    Q_OBJECT

private slots:
    void randomPlay_data();
    void randomPlay();
    void seededGamePlayedToGameOverAndUndone();

private:
    static void CheckInvariants(const TZorvikGame& game);
};

// A failed check here returns from this function but not from its caller, so a caller that goes on
// playing must ask QTest::currentTestFailed.
void TestPlaySoak::CheckInvariants(const TZorvikGame& game)
{
    int players = 0, robots = 0;
    for (int n = 1; n <= zorvik::CellCount; ++n) {
        const uint8_t s = game.Cell(n);
        if (s != zorvik::stEmpty && s != zorvik::stRobot && s != zorvik::stJunkHeap && s != zorvik::stProbot
            && s != zorvik::stYou)
            QFAIL(qPrintable(QStringLiteral("cell %1 holds %2").arg(n).arg(s)));
        players += s == zorvik::stYou;
        robots += s == zorvik::stRobot;
    }
    QCOMPARE(players, 1);
    QCOMPARE(game.Cell(game.PlayerNum()), uint8_t(zorvik::stYou));
    QCOMPARE(game.Robots(), robots);
    QVERIFY(game.UndoCount() >= 0 && game.UndoCount() <= TZorvikGame::MaxUndo);
    QCOMPARE(game.UndoGate(), game.UndoCount() > 0);
    // With 16 robots at the start, 13 left and a base of −10, the score must be 3 × 100 − 10 =
    // 290.
    QCOMPARE(game.Score(), (game.StartRobots() - game.Robots()) * 100 + game.ScoreBase());
    // A setting of zero or below means no ally, and its cell number must then stay 0.
    if (game.PRobot() <= 0) QCOMPARE(game.PRobotNum(), 0);
}

void TestPlaySoak::randomPlay_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<int>("pRobot");
    QTest::addColumn<uint>("seed");

    QTest::newRow("hard game with ally") << 1 << 1 << 11u;
    QTest::newRow("hard game without ally") << 1 << 0 << 12u;
    QTest::newRow("normal game with ally") << 2 << 1 << 13u;
    QTest::newRow("normal game without ally") << 2 << -1 << 14u;
    QTest::newRow("unknown game type with ally") << 5 << 3 << 15u;
}

void TestPlaySoak::randomPlay()
{
    QFETCH(int, gameType);
    QFETCH(int, pRobot);
    QFETCH(uint, seed);

    zorvik::TClockRandom dice(seed);
    // The player's choices come from a generator of their own, so they use up none of the game's
    // draws. Both seeds are fixed by the row, so a failing action can be reached again.
    std::mt19937 player(seed * 7919u);
    TZorvikGame game(dice, gameType, pRobot);
    CheckInvariants(game);

    // Boards before each undoable step, newest last.
    std::vector<QByteArray> undoable;
    int undos = 0, gameOvers = 0, stages = 0;
    const int actions = Actions();
    for (int i = 0; i < actions; ++i) {
        // Must be taken before the action, since this is the board that a later undo should
        // restore.
        const QByteArray before = Board(game);
        const int stage = game.Stage();
        // Of 100 picks, 70 are steps, 20 undos, 9 teleports and 1 a new game.
        const int pick = std::uniform_int_distribution<int>(0, 99)(player);
        TTurnOutcome outcome = TTurnOutcome::Refused;
        if (pick < 70) {
            outcome = game.Step(zorvik::TDirection(std::uniform_int_distribution<int>(1, 8)(player)));
            if (outcome != TTurnOutcome::Refused) {
                undoable.push_back(before);
                // The game remembers at most MaxUndo steps, so the model drops its oldest board to
                // match.
                if (undoable.size() > size_t(TZorvikGame::MaxUndo)) undoable.erase(undoable.begin());
            }
        } else if (pick < 90) {
            // Read before the call, because an undo may itself close the gate.
            const bool open = game.UndoGate();
            QCOMPARE(game.Undo(), open);
            if (open) {
                QVERIFY(!undoable.empty());
                QCOMPARE(Board(game), undoable.back());
                undoable.pop_back();
                ++undos;
            }
        } else if (pick < 99) {
            const int teleports = game.Teleports();
            outcome = game.Teleport();
            QCOMPARE(outcome == TTurnOutcome::Refused, teleports <= 0);
            // A teleport cannot be undone, and it also cuts off the steps made before it.
            if (outcome != TTurnOutcome::Refused) undoable.clear();
        } else {
            game.NewGame();
            undoable.clear();
        }
        // Undo does not reach back across stages. This comes after the step has added its
        // snapshot, so a step that clears the stage leaves the list empty. A new game begun from a
        // later stage is counted here too.
        if (game.Stage() != stage) {
            undoable.clear();
            ++stages;
        }
        gameOvers += outcome == TTurnOutcome::GameOver;
        QCOMPARE(size_t(game.UndoCount()), undoable.size());
        CheckInvariants(game);
        // Stops at the first broken rule and names the action, as the checks above could not end
        // this loop themselves.
        if (QTest::currentTestFailed()) QFAIL(qPrintable(QStringLiteral("after action %1").arg(i)));
    }
    qInfo("%d actions: %d undos, %d stage changes, %d game overs", actions, undos, stages, gameOvers);
    // A run without a single undo has compared no board with its snapshot, so it does not pass.
    QVERIFY(undos > 0);
}

// Plays a seeded game with the first safe step, teleporting when stuck,
// until it ends; then takes the last step back and plays on.
void TestPlaySoak::seededGamePlayedToGameOverAndUndone()
{
    zorvik::TClockRandom dice(2024);
    TZorvikGame game(dice, 2, 1);
    QByteArray beforeLast;
    for (int action = 0; action < 200000; ++action) {
        // Taken once before several directions are tried, which relies on a refused step leaving
        // the board unchanged.
        beforeLast = Board(game);
        TTurnOutcome outcome = TTurnOutcome::Refused;
        for (zorvik::TDirection d : zorvik::ReadingOrder) {
            outcome = game.Step(d);
            if (outcome != TTurnOutcome::Refused) break;
        }
        if (outcome == TTurnOutcome::Refused) outcome = game.Teleport();
        // With no step allowed a teleport must be left; otherwise an earlier turn should already
        // have reported the end of the game.
        QVERIFY(outcome != TTurnOutcome::Refused);
        // The gate tells the two endings apart: it is open after a fatal step and closed after a
        // fatal teleport.
        if (outcome == TTurnOutcome::GameOver && game.UndoGate()) {
            const int score = game.Score();
            QVERIFY(game.Undo());
            QCOMPARE(Board(game), beforeLast);
            // An undo costs 5 points, and robots destroyed in the undone turn come back and take
            // their 100 points each with them.
            QVERIFY(game.Score() <= score - 5);
            CheckInvariants(game);
            return;
        }
        if (outcome == TTurnOutcome::GameOver) game.NewGame(); // lost by a teleport: nothing to undo
    }
    QFAIL("no game over after a step within 200000 actions");
}

QTEST_APPLESS_MAIN(TestPlaySoak)
#include "tst_playsoak.moc"
