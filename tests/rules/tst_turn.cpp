/*
 * Plays single turns on small boards drawn as text and compares the picture, outcome, robot count,
 * score and use of the dice with what a table row expects. Each case lays its board, begins a
 * stage on it, clears the dice of whatever the set-up did, scripts its own draws and only then
 * acts; that order keeps the scripted draws for the turn itself. The ally's drift is tested apart,
 * in raw cell numbers, because it needs the board's corner, which lies outside the text window.
 * The last test covers a game without an ally.
 */
#include <QTest>

#include "boardpicture.h"
#include "scriptedrandom.h"

using picture::Cell;
using zorvik::TTurnOutcome;
using zorvik::TZorvikGame;

Q_DECLARE_METATYPE(TTurnOutcome)

namespace {

// The turns below play out in a 9 × 9 window whose centre is cell 1201.
const int Window = Cell(20, 20);
// A lone robot far off in the bottom-right corner keeps every stage alive.
const int Sentinel = 2401;

// Counts only what a picture shows; the sentinel stands outside the window, so callers add it
// themselves.
int RobotsIn(const QStringList& rows)
{
    int robots = 0;
    for (const QString& row : rows) robots += row.count('R');
    return robots;
}

} // namespace

// The robots' turn: every robot steps toward its target, collisions and junk
// heaps swallow robots, the ally wipes out what it lands on.
class TestTurn : public QObject {
    Q_OBJECT

private slots:
    void turn_data();
    void turn();
    void allyWobble_data();
    void allyWobble();
    void noAllyMeansNoDraw();
};

void TestTurn::turn_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<QStringList>("before");
    // "" = the robots' turn alone; a letter = that step; "t" = a teleport.
    QTest::addColumn<QString>("action");
    // Results the dice hand out in order. A teleport's draw is the cell number less one, as cells
    // count from 1: Cell(24, 24) is 24 * 49 + 24 + 1 = 1201, so its draw is 1200. An ally's draw
    // is 0, 1 or 2.
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<int>("teleports");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<TTurnOutcome>("outcome");

    const auto play = TTurnOutcome::PlayOn;
    // Each robot is two rows above the player and one column aside, so both move diagonally into
    // the cell right above the player. Both are lost, which scores 200.
    QTest::newRow("two robots meet and make a heap")
        << 1 << QStringList{".........", ".........", "...R.R...", ".........", "....Y...."} << "" << QList<int>{} << 5
        << QStringList{".........", ".........", ".........", "....#....", "....Y...."} << play;
    // Three arrivals make one heap, not a robot (an odd count) nor two heaps.
    QTest::newRow("three robots meet and make one heap")
        << 1 << QStringList{".........", ".........", "...RRR...", ".........", "....Y...."} << "" << QList<int>{} << 5
        << QStringList{".........", ".........", ".........", "....#....", "....Y...."} << play;
    QTest::newRow("a robot steps into a heap and is gone")
        << 1 << QStringList{".........", ".........", "....R....", "....#....", "....Y...."} << "" << QList<int>{} << 5
        << QStringList{".........", ".........", ".........", "....#....", "....Y...."} << play;
    // The rear robot enters the cell that the front one leaves in the same turn. Judged against
    // the old board, it would wrongly count as a collision.
    QTest::newRow("robots in file both survive")
        << 1 << QStringList{".........", "....R....", "....R....", ".........", "....Y...."} << "" << QList<int>{} << 5
        << QStringList{".........", ".........", "....R....", "....R....", "....Y...."} << play;
    QTest::newRow("teleport among three robots destroys them")
        << 1
        << QStringList{".........", ".........", ".........", "...RRR...", ".........", ".........", ".........",
               ".........", "Y........"}
        << "t" << QList<int>{Cell(24, 24) - 1} << 5
        << QStringList{".........", ".........", ".........", ".........", "....Y....", ".........", ".........",
               ".........", "........."}
        << play;
    // The player steps from row 4 to row 5, counted from 0, while the robot stands in row 4.
    // Chasing the cell left keeps it in row 4; chasing the player, as in the next two cases, takes
    // it diagonally down to row 5.
    QTest::newRow("type 2 chases the cell the player left")
        << 2 << QStringList{".........", ".........", ".........", ".........", "....Y...R"} << "j" << QList<int>{} << 5
        << QStringList{".........", ".........", ".........", ".........", ".......R.", "....Y...."} << play;
    QTest::newRow("type 1 chases the player")
        << 1 << QStringList{".........", ".........", ".........", ".........", "....Y...R"} << "j" << QList<int>{} << 5
        << QStringList{".........", ".........", ".........", ".........", ".........", "....Y..R."} << play;
    QTest::newRow("other types chase the player like type 1")
        << 3 << QStringList{".........", ".........", ".........", ".........", "....Y...R"} << "j" << QList<int>{} << 5
        << QStringList{".........", ".........", ".........", ".........", ".........", "....Y..R."} << play;
    // Cell takes the column first, so (20, 28) is the window's bottom-left corner. The robot goes
    // up-left toward the old centre; had it chased the player, it would have stayed in the bottom
    // row.
    QTest::newRow("type 2 after a teleport chases the cell left")
        << 2
        << QStringList{".........", ".........", ".........", ".........", "....Y....", ".........", ".........",
               ".........", "........R"}
        << "t" << QList<int>{Cell(20, 28) - 1} << 5
        << QStringList{".........", ".........", ".........", ".........", ".........", ".........", ".........",
               ".......R.", "Y........"}
        << play;
    QTest::newRow("teleport back onto the same cell")
        << 1 << QStringList{".........", "....R....", ".........", ".........", "....Y...."} << "t"
        << QList<int>{Cell(24, 24) - 1} << 5
        << QStringList{".........", ".........", "....R....", ".........", "....Y...."} << play;
    // The only scripted draw is the heap's own cell, so a heap must not make the teleport draw
    // again.
    QTest::newRow("teleport onto a junk heap removes it")
        << 1 << QStringList{"Y........", ".........", ".........", ".........", "....#...."} << "t"
        << QList<int>{Cell(24, 24) - 1} << 5
        << QStringList{".........", ".........", ".........", ".........", "....Y...."} << play;
    QTest::newRow("the ally lands where robots collide")
        << 1 << QStringList{".........", ".........", "...RAR...", ".........", "....Y...."} << "" << QList<int>{1} << 5
        << QStringList{".........", ".........", ".........", "....A....", "....Y...."} << play;
    QTest::newRow("the ally wipes out a junk heap")
        << 1 << QStringList{".........", ".........", "....A....", "....#....", "....Y...."} << "" << QList<int>{1} << 5
        << QStringList{".........", ".........", ".........", "....A....", "....Y...."} << play;
    QTest::newRow("the ally hides under the player")
        << 1 << QStringList{".........", ".........", ".........", "....A....", "....Y...."} << "" << QList<int>{1} << 5
        << QStringList{".........", ".........", ".........", ".........", "....Y...."} << play;
    // Heaps block all eight steps here and in the next case, so the number of teleports left alone
    // decides between Stuck and GameOver.
    QTest::newRow("walled in with a teleport left: stuck")
        << 1 << QStringList{".........", ".........", ".........", "...###...", "...#Y#...", "...###..."} << ""
        << QList<int>{} << 1
        << QStringList{".........", ".........", ".........", "...###...", "...#Y#...", "...###..."}
        << TTurnOutcome::Stuck;
    QTest::newRow("walled in without teleports: game over")
        << 1 << QStringList{".........", ".........", ".........", "...###...", "...#Y#...", "...###..."} << ""
        << QList<int>{} << 0
        << QStringList{".........", ".........", ".........", "...###...", "...#Y#...", "...###..."}
        << TTurnOutcome::GameOver;
}

void TestTurn::turn()
{
    QFETCH(int, gameType);
    QFETCH(QStringList, before);
    QFETCH(QString, action);
    QFETCH(QList<int>, draws);
    QFETCH(int, teleports);
    QFETCH(QStringList, after);
    QFETCH(TTurnOutcome, outcome);

    TScriptedRandom dice;
    // The picture decides whether the game has an ally, so a case with an A has to script the
    // ally's draw too.
    TZorvikGame game(dice, gameType, before.join(QString()).contains('A') ? 1 : 0);
    picture::Lay(game, Window, before);
    game.Arrange().SetCell(Sentinel, zorvik::stRobot);
    game.Arrange().SetTeleports(teleports);
    game.Arrange().BeginStageHere();
    dice.Clear();
    for (int d : draws) dice.Script({d});

    TTurnOutcome got;
    if (action.isEmpty()) {
        game.Arrange().RotateLog();
        got = game.Arrange().ComputeBoard();
    } else if (action == "t") {
        got = game.Teleport();
    } else {
        // The two lists run in parallel: j has index 6, and dirs[6] is drDown. Any other text
        // gives index -1, so a table row may use only these eight letters, besides "t" and the
        // empty action.
        const QString keys = "yku"
                             "hl"
                             "bjn";
        const zorvik::TDirection dirs[] = {zorvik::drUpLeft, zorvik::drUp, zorvik::drUpRight, zorvik::drLeft,
            zorvik::drRight, zorvik::drDownLeft, zorvik::drDown, zorvik::drDownRight};
        got = game.Step(dirs[keys.indexOf(action)]);
    }

    QCOMPARE(dice.Pending(), size_t(0));
    // Reads as many rows as are expected, which can be more than were laid: the type 1 step down
    // starts with 5 rows and ends with 6.
    QCOMPARE(picture::Read(game, Window, 9, after.size()), after);
    QCOMPARE(got, outcome);
    // The one added is the sentinel, which a single step cannot bring into the window. It
    // survives, so the score below leaves it out.
    QCOMPARE(game.Robots(), RobotsIn(after) + 1);
    QCOMPARE(game.Score(), (RobotsIn(before) - RobotsIn(after)) * 100);
    QCOMPARE(game.Cell(game.PlayerNum()), uint8_t(zorvik::stYou));
}

void TestTurn::allyWobble_data()
{
    QTest::addColumn<int>("ally");
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("draw");
    QTest::addColumn<int>("expected");

    // Cell 49 is the top-right corner and a row has 49 cells, so +48 is down-left, -1 is left and
    // -50 is up-left. Draw 0 turns the course toward the player one step counter-clockwise, 1
    // keeps it and 2 turns it one step clockwise. A target off the board leaves the ally in place.
    QTest::newRow("corner 49, one counter-clockwise of left") << 49 << 1 << 0 << 97;
    QTest::newRow("corner 49, straight left") << 49 << 1 << 1 << 48;
    QTest::newRow("corner 49, up-left is off the board") << 49 << 1 << 2 << 49;
    // An ally on the player has no direction to follow; the expected cells are those of a course
    // to the left: 1201 + 48, 1201 - 1 and 1201 - 50.
    QTest::newRow("on the player, first choice down-left") << 1201 << 1201 << 0 << 1249;
    QTest::newRow("on the player, second choice left") << 1201 << 1201 << 1 << 1200;
    QTest::newRow("on the player, third choice up-left") << 1201 << 1201 << 2 << 1151;
    QTest::newRow("toward the right, veering up") << 1201 << 1205 << 0 << 1153;
    QTest::newRow("toward the right, straight") << 1201 << 1205 << 1 << 1202;
    QTest::newRow("toward the right, veering down") << 1201 << 1205 << 2 << 1251;
}

void TestTurn::allyWobble()
{
    QFETCH(int, ally);
    QFETCH(int, player);
    QFETCH(int, draw);
    QFETCH(int, expected);

    TScriptedRandom dice;
    TZorvikGame game(dice, 1, 1);
    game.Arrange().InitBoard();
    game.Arrange().SetCell(ally, zorvik::stProbot);
    // Set after the ally, because where both share a cell the board has to show the player. The
    // ally's own place is given separately by SetPRobotNum.
    game.Arrange().SetCell(player, zorvik::stYou);
    game.Arrange().SetPRobotNum(ally);
    game.Arrange().SetCell(Sentinel, zorvik::stRobot);
    game.Arrange().BeginStageHere();
    dice.Clear();
    dice.Script({draw});

    game.Arrange().RotateLog();
    game.Arrange().ComputeBoard();

    // The turn takes exactly one draw, with bound 3, even when the ally ends up staying where it
    // was.
    QCOMPARE(dice.FBounds, std::vector<int32_t>{3});
    QCOMPARE(game.PRobotNum(), expected);
    QCOMPARE(game.Cell(expected), uint8_t(expected == player ? zorvik::stYou : zorvik::stProbot));
}

void TestTurn::noAllyMeansNoDraw()
{
    TScriptedRandom dice;
    TZorvikGame game(dice, 2, 0);
    QCOMPARE(game.PRobotNum(), 0);
    dice.Clear();
    while (game.Step(zorvik::drUp) == TTurnOutcome::Refused && game.Teleport() == TTurnOutcome::Refused) { }
    // An ally's draw would show up here as a bound of 3. A turn that draws nothing passes as well.
    QVERIFY(std::all_of(dice.FBounds.begin(), dice.FBounds.end(), [](int32_t b) { return b == zorvik::CellCount; }));
    for (int n = 1; n <= zorvik::CellCount; ++n) QVERIFY(game.Cell(n) != zorvik::stProbot);
    QCOMPARE(game.PRobotNum(), 0);
}

QTEST_APPLESS_MAIN(TestTurn)
#include "tst_turn.moc"
