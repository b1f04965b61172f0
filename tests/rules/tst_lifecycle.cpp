/*
 * Builds games on a scripted source of random numbers and checks what happens at the borders of a
 * stage: the first set-up, a new game, the clearing of a stage and the move to the next. Cells
 * queued in the dice before a game is built or a teleport made decide where things land, and the
 * dice record each request so that draws can be counted. Other tests lay a board by hand through
 * Arrange and then play one turn. The score checked is 100 points per robot gone, on top of the
 * base the stage began with.
 */
#include <QTest>

#include "boardpicture.h"
#include "scriptedrandom.h"

using picture::Cell;
using zorvik::TTurnOutcome;
using zorvik::TZorvikGame;

// New games, stage set-ups, the robot count, the score and the next stage.
class TestLifecycle : public QObject {
    Q_OBJECT

private slots:
    void newGame_data();
    void newGame();
    void setUp_data();
    void setUp();
    void teleportBonus_data();
    void teleportBonus();
    void clearedStageCarriesItsFullScore();
    void teleportOntoTheLastRobotClearsTheStage();
    void stageSetUpWithoutRobotsClearsOnTheNextTurn();
};

void TestLifecycle::newGame_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<int>("teleports");

    QTest::newRow("hard game") << 1 << 30;
    QTest::newRow("normal game") << 2 << 20;
    // The unknown types tried here get the 30 teleports of type 1.
    QTest::newRow("unknown type 3") << 3 << 30;
    QTest::newRow("unknown type 0") << 0 << 30;
    QTest::newRow("unknown type -7") << -7 << 30;
}

void TestLifecycle::newGame()
{
    QFETCH(int, gameType);
    QFETCH(int, teleports);

    TScriptedRandom dice(7);
    TZorvikGame game(dice, gameType, 1);
    // Spoil the first game a little so the new one has something to reset.
    for (int i = 0; i < 3; ++i) game.Teleport();
    // The cast relies on the directions from drUpLeft to drLeft having consecutive values. Steps
    // may be refused, and their outcomes are ignored.
    for (int d = zorvik::drUpLeft; d <= zorvik::drLeft; ++d) game.Step(zorvik::TDirection(d));
    game.Undo();

    game.NewGame();
    QCOMPARE(game.Stage(), 1);
    QCOMPARE(game.Teleports(), teleports);
    QCOMPARE(game.Score(), 0);
    QCOMPARE(game.StageRobots(), 16);
    QCOMPARE(game.UndoCount(), 0);
    QVERIFY(!game.UndoGate());
    QCOMPARE(game.ScoreBase(), 0);
    // StageRobots counts placements and Robots counts what stands on the board. Random placements
    // may fall on one cell or under the player, so there can be fewer than 16.
    QVERIFY(game.Robots() <= 16);
    QCOMPARE(game.StartRobots(), game.Robots());
    int robots = 0;
    for (int n = 1; n <= zorvik::CellCount; ++n) {
        robots += game.Cell(n) == zorvik::stRobot;
        // Starts at entry 1 because entry 0 is the current board; the past must be empty after a
        // new game.
        for (int k = 1; k < zorvik::HistoryDepth; ++k) QCOMPARE(game.Entry(n, k), uint8_t(zorvik::stEmpty));
    }
    QCOMPARE(game.Robots(), robots);
}

void TestLifecycle::setUp_data()
{
    QTest::addColumn<int>("pRobot");
    QTest::addColumn<QList<int>>("cells"); // ally (when on), 16 robots, player
    QTest::addColumn<int>("robots");
    QTest::addColumn<int>("allyShows"); // the cell expected to show the ally, 0 for none

    // Sixteen different cells, one for each robot placement of stage 1.
    const QList<int> sixteen{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    QTest::newRow("all apart") << 1 << (QList<int>{100} + sixteen + QList<int>{500}) << 16 << 100;
    QTest::newRow("robots on one cell") << 1 << (QList<int>{100} + QList<int>(16, 7) + QList<int>{500}) << 1 << 100;
    // Things are placed in the order ally, robots, player, and a later one replaces what its cell
    // held. Here the first robot takes cell 11 from the ally, so 16 robots remain and no ally
    // shows.
    QTest::newRow("a robot on the ally") << 1 << (QList<int>{11} + sixteen + QList<int>{500}) << 16 << 0;
    QTest::newRow("the player on a robot") << 1 << (QList<int>{100} + sixteen + QList<int>{26}) << 15 << 100;
    QTest::newRow("the player on the ally") << 1 << (QList<int>{500} + sixteen + QList<int>{500}) << 16 << 0;
    QTest::newRow("every robot under the player")
        << 1 << (QList<int>{100} + QList<int>(16, 300) + QList<int>{300}) << 0 << 100;
    QTest::newRow("no ally, no draw for it") << 0 << (sixteen + QList<int>{500}) << 16 << 0;
}

void TestLifecycle::setUp()
{
    QFETCH(int, pRobot);
    QFETCH(QList<int>, cells);
    QFETCH(int, robots);
    QFETCH(int, allyShows);

    TScriptedRandom dice;
    for (int c : cells) dice.ScriptCell(c);
    TZorvikGame game(dice, 2, pRobot);

    // Exactly one draw per placement, each over the whole board. Drawing again for an occupied
    // cell would add an entry and fail here.
    QCOMPARE(dice.FBounds, std::vector<int32_t>(cells.size(), zorvik::CellCount));
    QCOMPARE(game.Robots(), robots);
    QCOMPARE(game.StartRobots(), robots);
    QCOMPARE(game.PlayerNum(), cells.last());
    QCOMPARE(game.Cell(cells.last()), uint8_t(zorvik::stYou));
    // The ally's number stays at the cell it drew even when a robot or the player has covered it
    // on the board.
    QCOMPARE(game.PRobotNum(), pRobot > 0 ? cells.first() : 0);
    int allies = 0;
    for (int n = 1; n <= zorvik::CellCount; ++n) allies += game.Cell(n) == zorvik::stProbot;
    QCOMPARE(allies, allyShows ? 1 : 0);
    if (allyShows) QCOMPARE(game.Cell(allyShows), uint8_t(zorvik::stProbot));
}

void TestLifecycle::teleportBonus_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<int>("stage"); // the stage reached
    QTest::addColumn<int>("bonus");

    // The bonus of five teleports belongs to type 1 and comes with every third stage from 6 on;
    // reaching stage 3 earns nothing.
    for (int s : {2, 3, 4, 5, 7, 8, 10, 11}) QTest::addRow("type 1 reaching %d: none", s) << 1 << s << 0;
    for (int s : {6, 9, 12, 15}) QTest::addRow("type 1 reaching %d: five", s) << 1 << s << 5;
    for (int s : {6, 9, 12}) QTest::addRow("type 2 reaching %d: none", s) << 2 << s << 0;
    QTest::newRow("type 3 reaching 6: none") << 3 << 6 << 0;
}

void TestLifecycle::teleportBonus()
{
    QFETCH(int, gameType);
    QFETCH(int, stage);
    QFETCH(int, bonus);

    TScriptedRandom dice;
    TZorvikGame game(dice, gameType, 1);
    // Starts one stage early because NextStage raises the number before the result is compared.
    game.Arrange().SetStage(stage - 1);
    game.Arrange().SetTeleports(4);
    const int placements = game.StageRobots();
    game.Arrange().NextStage();
    QCOMPARE(game.Stage(), stage);
    QCOMPARE(game.Teleports(), 4 + bonus);
    // Each new stage places 8 robots more than the one before, as in 16, then 24.
    QCOMPARE(game.StageRobots(), placements + 8);
    QCOMPARE(game.UndoCount(), 0);
}

// Sixteen robots in eight pairs above the player meet in one turn. Two undos
// earlier in the stage cost 10 points, so the next stage starts at 1590.
void TestLifecycle::clearedStageCarriesItsFullScore()
{
    TScriptedRandom dice;
    TZorvikGame game(dice, 1, 0);
    QStringList rows;
    // Robots in columns 23 and 25 both step down and inward to column 24, so each pair meets in
    // one cell. The empty rows between keep the eight meetings apart.
    for (int r = 0; r <= 14; ++r) rows << (r % 2 == 0 ? "R.R" : "...");
    picture::Lay(game, Cell(23, 0), rows);
    game.Arrange().SetCell(Cell(24, 24), zorvik::stYou);
    // Takes the board as laid for the start of the stage, with −10 as the score base. Once all 16
    // robots are gone the score is 16 × 100 − 10 = 1590.
    game.Arrange().BeginStageHere(-10);
    QCOMPARE(game.Robots(), 16);
    QCOMPARE(game.Score(), -10);

    // Runs the turn directly instead of through Step, so the player stays in column 24 and the
    // pairs close in evenly.
    game.Arrange().RotateLog();
    game.Arrange().ComputeBoard();

    QCOMPARE(game.Stage(), 2);
    QCOMPARE(game.ScoreBase(), 1590);
    QCOMPARE(game.Score(), 1590);
    QCOMPARE(game.StageRobots(), 24);
    QCOMPARE(game.StartRobots(), game.Robots());
    QVERIFY(!game.UndoGate());
}

void TestLifecycle::teleportOntoTheLastRobotClearsTheStage()
{
    TScriptedRandom dice;
    TZorvikGame game(dice, 2, 0);
    picture::Lay(game, Cell(0, 0), {"Y...", "....", "...R"});
    game.Arrange().BeginStageHere(300);
    // An ordinary step first, so that there is something to undo; the teleport below must then
    // take that away.
    game.Step(zorvik::drRight);
    QVERIFY(game.UndoGate());
    QCOMPARE(game.Robots(), 1);
    int robot = 0;
    for (int n = 1; n <= zorvik::CellCount; ++n)
        if (game.Cell(n) == zorvik::stRobot) robot = n;
    // Forgets the draws made so far, so the count at the end covers just the teleport and the
    // stage it sets up.
    dice.Clear();
    dice.ScriptCell(robot);

    game.Teleport();

    QCOMPARE(game.Stage(), 2);
    // The stage began at 300, and the robot the player lands on adds 100.
    QCOMPARE(game.Score(), 400);
    QVERIFY(!game.UndoGate());
    QVERIFY(!game.Undo());
    // No draw for an ally is expected, because the game was built with the ally switched off.
    QCOMPARE(dice.FBounds.size(), size_t(1 + 24 + 1)); // landing cell, then the new stage
}

void TestLifecycle::stageSetUpWithoutRobotsClearsOnTheNextTurn()
{
    TScriptedRandom dice;
    // All 16 robots fall on cell 1201 and the player then lands on it too, which leaves none on
    // the board.
    for (int i = 0; i < 16; ++i) dice.ScriptCell(1201);
    dice.ScriptCell(1201);
    TZorvikGame game(dice, 2, 0);
    QCOMPARE(game.Robots(), 0);
    QCOMPARE(game.Stage(), 1);

    // Setting up a stage does not check whether it is already cleared; the turn that follows does.
    // No robot was destroyed, so the score stays 0.
    QVERIFY(game.Step(zorvik::drUp) != TTurnOutcome::Refused);
    QCOMPARE(game.Stage(), 2);
    QCOMPARE(game.Score(), 0);
}

QTEST_APPLESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
