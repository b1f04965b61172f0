/*
 * Plays single turns on arranged or drawn positions and checks what steps, teleports and undo do
 * to the board, history, score and counters. Most tests lay a picture, adjust it through Arrange()
 * and then call BeginStageHere(), which makes that position the start of the stage. The dice are
 * one member shared by all tests, so a test that scripts draws or counts them clears old entries
 * first.
 */
#include <QTest>

#include "boardpicture.h"
#include "scriptedrandom.h"

using picture::Cell;
using zorvik::TDirection;
using zorvik::TTurnOutcome;
using zorvik::TZorvikGame;

// Lets the data table store a TDirection column.
Q_DECLARE_METATYPE(TDirection)

namespace {

// Every history entry of every cell, for checking that nothing changed.
QByteArray History(const TZorvikGame& game)
{
    // Entry 0 of a cell is the current board and entry k the board k turns earlier, so the
    // snapshot covers the position as well as its past.
    QByteArray all;
    for (int n = 1; n <= zorvik::CellCount; ++n)
        for (int k = 0; k < zorvik::HistoryDepth; ++k) all += char(game.Entry(n, k));
    return all;
}

} // namespace

// The player's steps, the teleport and undo.
class TestActions : public QObject {
    Q_OBJECT

private slots:
    void refusedStepChangesNothing_data();
    void refusedStepChangesNothing();
    void stepPushesTheHistory();
    void undoReachesBackThirtyStepsAndNoFurther();
    void undoBringsDestroyedRobotsBack();
    void undoBeforeAnyRobotIsDestroyedGoesNegative();
    void undoStopsAtTheLandingCellOfATeleport();
    void teleportNeedsATeleportLeft_data();
    void teleportNeedsATeleportLeft();
    void undoRestoresTheAlly();
    void undoKeepsTheAllyCellWhenItsMarkIsCovered();
    void gameOverCanBeUndone();

private:
    // Clear() drops the script and the recorded bounds but does not reseed the fallback generator,
    // so unscripted draws depend on the tests that ran before.
    TScriptedRandom FDice;
};

void TestActions::refusedStepChangesNothing_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<TDirection>("direction");

    // The neighbour numbers across an edge name free cells on the far side.
    QTest::newRow("left from the first column") << Cell(0, 1) << QStringList{"Y"} << zorvik::drLeft;
    QTest::newRow("up-left from the first column") << Cell(0, 1) << QStringList{"Y"} << zorvik::drUpLeft;
    QTest::newRow("down-left from the first column") << Cell(0, 1) << QStringList{"Y"} << zorvik::drDownLeft;
    // Cell(48, 1) is number 98, and 99 is Cell(0, 2), a free cell at the left edge. A test of the
    // target cell alone would let the player wrap round.
    QTest::newRow("right from the last column") << Cell(48, 1) << QStringList{"Y"} << zorvik::drRight;
    QTest::newRow("up-right from the last column") << Cell(48, 1) << QStringList{"Y"} << zorvik::drUpRight;
    QTest::newRow("down-right from the last column") << Cell(48, 1) << QStringList{"Y"} << zorvik::drDownRight;
    // Here the neighbour number leaves the board altogether: 25 - 49 is below 1, and in the next
    // row 2377 + 49 is above 2401.
    QTest::newRow("up from the top row") << Cell(24, 0) << QStringList{"Y"} << zorvik::drUp;
    QTest::newRow("down from the bottom row") << Cell(24, 48) << QStringList{"Y"} << zorvik::drDown;
    QTest::newRow("onto a junk heap") << Cell(20, 20) << QStringList{"Y#"} << zorvik::drRight;
    QTest::newRow("onto the ally") << Cell(20, 20) << QStringList{"YA"} << zorvik::drRight;
    QTest::newRow("onto a robot") << Cell(20, 20) << QStringList{"YR"} << zorvik::drRight;
    // The target cell itself is free; the step is refused because the robot could reach it in its
    // next move.
    QTest::newRow("next to a robot") << Cell(20, 20) << QStringList{"Y.R"} << zorvik::drRight;
    QTest::newRow("no direction") << Cell(20, 20) << QStringList{"Y"} << zorvik::drNone;
}

void TestActions::refusedStepChangesNothing()
{
    QFETCH(int, origin);
    QFETCH(QStringList, board);
    QFETCH(TDirection, direction);

    TZorvikGame game(FDice, 1, 0);
    picture::Lay(game, origin, board);
    // Cell 2401 is the bottom right corner. It gives every row a robot on the board without one
    // standing near the player.
    game.Arrange().SetCell(2401, zorvik::stRobot);
    game.Arrange().BeginStageHere();
    const QByteArray before = History(game);
    const int player = game.PlayerNum();
    // Setting up the game may draw as well; clearing here leaves only the draws made by Step() in
    // FBounds.
    FDice.Clear();

    QCOMPARE(game.Step(direction), TTurnOutcome::Refused);
    QCOMPARE(History(game), before);
    QCOMPARE(game.PlayerNum(), player);
    QCOMPARE(game.UndoCount(), 0);
    // A refused step must not use up a draw, or it would change the turns that follow.
    QVERIFY(FDice.FBounds.empty());
}

void TestActions::stepPushesTheHistory()
{
    TZorvikGame game(FDice, 2, 1);
    const int from = game.PlayerNum();
    QStringList board = picture::Whole(game);
    bool stepped = false;
    // Refused directions change nothing, so the board and the cell saved above still describe the
    // position before the first accepted step.
    for (TDirection d : zorvik::ReadingOrder) {
        if (game.Step(d) != TTurnOutcome::Refused) {
            stepped = true;
            break;
        }
    }
    if (!stepped) QSKIP("the drawn position had no safe step");
    QCOMPARE(game.UndoCount(), 1);
    QVERIFY(game.UndoGate());
    for (int n = 1; n <= zorvik::CellCount; ++n) {
        const int r = zorvik::Row(n), c = zorvik::Column(n);
        QCOMPARE(QChar(game.Entry(n, 1) == zorvik::stYou ? 'Y' : board[r][c]), board[r][c]);
    }
    // Entry 1 is the position before the step, where the player still stood on the old cell.
    QCOMPARE(game.Entry(from, 1), uint8_t(zorvik::stYou));
    QVERIFY(game.PlayerNum() != from);
}

// A robot five cells behind follows the player along row 24 forever.
void TestActions::undoReachesBackThirtyStepsAndNoFurther()
{
    TZorvikGame game(FDice, 1, 0);
    // The player starts in column 5 and ends in column 36 after 31 steps, so the right edge is
    // never reached.
    picture::Lay(game, Cell(0, 24), {"R....Y"});
    game.Arrange().BeginStageHere();

    QList<QStringList> after; // the board after each step
    for (int i = 0; i < 31; ++i) {
        QCOMPARE(game.Step(zorvik::drRight), TTurnOutcome::PlayOn);
        after << picture::Whole(game);
    }
    // One step more than undo can take back: the count stops at 30.
    QCOMPARE(game.UndoCount(), 30);

    // The oldest entry is kept twice by an undo, not lost.
    QByteArray oldest;
    // Entry 31 is the starting position, 31 steps back. It is saved before the undo moves the
    // entries.
    for (int n = 1; n <= zorvik::CellCount; ++n) oldest += char(game.Entry(n, 31));
    QVERIFY(oldest.contains(char(zorvik::stYou)));
    QVERIFY(game.Undo());
    // after[30] is the current board, so one undo leads to after[29].
    QCOMPARE(picture::Whole(game), after[29]);
    // Undo moves each entry one place towards the present. The last place has no successor and
    // keeps its value, so entries 30 and 31 are now equal.
    for (int n = 1; n <= zorvik::CellCount; ++n) {
        QCOMPARE(char(game.Entry(n, 30)), oldest[n - 1]);
        QCOMPARE(char(game.Entry(n, 31)), oldest[n - 1]);
    }

    // These 29 undos and the one above make 30 and end at after[0], the board after the first
    // step. The starting position stays out of reach.
    for (int i = 28; i >= 0; --i) {
        QVERIFY(game.Undo());
        QCOMPARE(picture::Whole(game), after[i]);
    }
    QCOMPARE(game.UndoCount(), 0);
    QVERIFY(!game.UndoGate());
    QVERIFY(!game.Undo());
    QCOMPARE(picture::Whole(game), after[0]);
    // 30 undos at 5 points each; the refused one costs nothing.
    QCOMPARE(game.Score(), -150);
}

void TestActions::undoBringsDestroyedRobotsBack()
{
    TZorvikGame game(FDice, 1, 0);
    picture::Lay(game, Cell(20, 20), {".....", ".R.R.", ".....", ".....", ".Y..."});
    // This third robot is far from the other two and is the one left after they collide.
    game.Arrange().SetCell(2401, zorvik::stRobot);
    game.Arrange().BeginStageHere(1000);
    const QStringList before = picture::Whole(game);

    // The player moves to column 22 of row 24. The robots at columns 21 and 23 of row 21 both move
    // to column 22 of row 22 and are destroyed.
    QCOMPARE(game.Step(zorvik::drRight), TTurnOutcome::PlayOn); // the two meet above the player
    QCOMPARE(game.Robots(), 1);
    QCOMPARE(game.Score(), 1200);

    QVERIFY(game.Undo());
    QCOMPARE(picture::Whole(game), before);
    QCOMPARE(game.Robots(), 3);
    // Undo takes back the 200 points for the two robots and charges 5: 1200 - 200 - 5 = 995.
    QCOMPARE(game.Score(), 995);
    QCOMPARE(game.PlayerNum(), Cell(21, 24));
}

void TestActions::undoBeforeAnyRobotIsDestroyedGoesNegative()
{
    TZorvikGame game(FDice, 2, 0);
    picture::Lay(game, Cell(0, 10), {"R......Y"});
    game.Arrange().BeginStageHere();
    game.Step(zorvik::drRight);
    game.Step(zorvik::drRight);
    QVERIFY(game.Undo());
    // The score starts at 0 and has no lower limit, so each undo shows its full cost of 5.
    QCOMPARE(game.Score(), -5);
    QVERIFY(game.Undo());
    QCOMPARE(game.Score(), -10);
    QCOMPARE(game.Stage(), 1);
    QCOMPARE(game.Teleports(), 20);
}

void TestActions::undoStopsAtTheLandingCellOfATeleport()
{
    TZorvikGame game(FDice, 1, 0);
    picture::Lay(game, Cell(0, 10), {"R......Y"});
    game.Arrange().BeginStageHere();
    game.Step(zorvik::drRight);
    FDice.Clear();
    const int landing = Cell(30, 30);
    // The next draw returns 1500, which lands the player on cell 1501.
    FDice.ScriptCell(landing);
    QVERIFY(game.Teleport() != TTurnOutcome::Refused);
    QCOMPARE(game.PlayerNum(), landing);
    // The step before the teleport is still in the past, yet undo may not cross the landing.
    QVERIFY(!game.UndoGate());
    QVERIFY(!game.Undo());

    game.Step(zorvik::drDown);
    game.Step(zorvik::drDown);
    QVERIFY(game.Undo());
    QVERIFY(game.Undo());
    QCOMPARE(game.PlayerNum(), landing);
    QVERIFY(!game.Undo());
    // Undoing the steps made after the landing does not give the teleport back.
    QCOMPARE(game.Teleports(), 29);
}

void TestActions::teleportNeedsATeleportLeft_data()
{
    QTest::addColumn<int>("teleports");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("none left") << 0 << false;
    QTest::newRow("below zero") << -3 << false;
    QTest::newRow("one left") << 1 << true;
}

void TestActions::teleportNeedsATeleportLeft()
{
    QFETCH(int, teleports);
    QFETCH(bool, accepted);

    TZorvikGame game(FDice, 2, 1);
    game.Arrange().SetTeleports(teleports);
    const QByteArray before = History(game);
    QCOMPARE(game.Teleport() != TTurnOutcome::Refused, accepted);
    QCOMPARE(game.Teleports(), accepted ? teleports - 1 : teleports);
    // The history changes exactly when the teleport is accepted.
    QCOMPARE(History(game) == before, !accepted);
}

void TestActions::undoRestoresTheAlly()
{
    TZorvikGame game(FDice, 1, 1);
    picture::Lay(
        game, Cell(10, 10), {"A.....", "......", "......", "...Y..", "......", "......", "......", "......", "R....."});
    game.Arrange().BeginStageHere();
    FDice.Clear();
    FDice.Script({1}); // the ally heads straight for the player
    game.Step(zorvik::drRight);
    QCOMPARE(game.PRobotNum(), Cell(11, 11));

    QVERIFY(game.Undo());
    QCOMPARE(game.PRobotNum(), Cell(10, 10));
    QCOMPARE(game.Cell(Cell(10, 10)), uint8_t(zorvik::stProbot));

    // The first script was used up by the undone turn. From the restored cell the ally reaches
    // Cell(11, 11) again; had it stayed there, this move would take it further.
    FDice.Script({1});
    game.Step(zorvik::drLeft);
    QCOMPARE(game.PRobotNum(), Cell(11, 11));
}

// The ally hidden under the player has no mark: undo leaves PRobotNum alone.
void TestActions::undoKeepsTheAllyCellWhenItsMarkIsCovered()
{
    TZorvikGame game(FDice, 1, 1);
    picture::Lay(game, Cell(10, 10), {"Y.....", "......", "......", "......", "R....."});
    // Sets only the ally's cell number and puts no mark on the board, which is the state this test
    // needs.
    game.Arrange().SetPRobotNum(Cell(12, 10));
    game.Arrange().BeginStageHere();
    FDice.Clear();
    FDice.Script({1, 1});
    game.Step(zorvik::drRight);
    game.Step(zorvik::drRight);
    QCOMPARE(game.PRobotNum(), Cell(12, 10)); // stepped onto the player twice
    QVERIFY(game.Undo());
    // After the first step the ally stood under the player on Cell(11, 10), but that board shows
    // only the player. Undo finds no mark to read and keeps the later number.
    QCOMPARE(game.PRobotNum(), Cell(12, 10));
    QCOMPARE(game.PlayerNum(), Cell(11, 10));
}

// Junk all round but the cell just left, which the robot then guards.
void TestActions::gameOverCanBeUndone()
{
    TZorvikGame game(FDice, 1, 0);
    picture::Lay(game, Cell(18, 20), {"..###", "R.Y.#", "..###"});
    // A teleport left over would still be a way out, and the game would not be over.
    game.Arrange().SetTeleports(0);
    game.Arrange().BeginStageHere();
    // The player moves to Cell(21, 21) with junk on seven sides. The robot moves to Cell(19, 21),
    // next to the only free neighbour, so no step is allowed.
    QCOMPARE(game.Step(zorvik::drRight), TTurnOutcome::GameOver);
    QVERIFY(game.UndoGate());
    QVERIFY(game.Undo());
    QCOMPARE(game.PlayerNum(), Cell(20, 21));
    // The same step ends the game again, which shows that undo restored a position that can be
    // played on.
    QCOMPARE(game.Step(zorvik::drRight), TTurnOutcome::GameOver);
}

// The rules are tested without any application object or event loop.
QTEST_APPLESS_MAIN(TestActions)
#include "tst_actions.moc"
