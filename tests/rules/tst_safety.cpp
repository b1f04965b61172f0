/*
 * Checks the two questions behind a player's move, on small boards drawn as text. Touch gives 0
 * for a free cell with no robot beside it and more than 0 otherwise; CanMove counts the
 * neighbouring cells the player may enter. Each row names the cell for the top left of its
 * picture, which picture::Lay puts on the board before the question is asked.
 */
#include <QTest>

#include "boardpicture.h"
#include "scriptedrandom.h"

using picture::Cell;

// Where the player may step: an empty cell with no robot beside it.
class TestSafety : public QObject {
    Q_OBJECT

private slots:
    void touch_data();
    void touch();
    void canMove_data();
    void canMove();

private:
    // Must stay above FGame: members are built in the order they are declared, and the game is
    // handed these dice. Both are shared by all rows, so each test lays its own board first.
    TScriptedRandom FDice;
    zorvik::TZorvikGame FGame{FDice, 1, 0};
};

void TestSafety::touch_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("expected");

    const int c = Cell(24, 24); // 1201
    const int o = Cell(22, 22); // top-left of a 5 × 5 window centred on 1201
    QTest::newRow("the player's cell") << o << QStringList{".....", ".....", "..Y..", ".....", "....."} << c << 1;
    QTest::newRow("a junk heap") << o << QStringList{".....", ".....", "..#..", ".....", "....."} << c << 1;
    QTest::newRow("the ally") << o << QStringList{".....", ".....", "..A..", ".....", "....."} << c << 1;
    // An occupied cell gives 1 whatever stands on it, while a free one gives the number of robots
    // beside it, up to 8.
    QTest::newRow("a robot") << o << QStringList{".....", ".....", "..R..", ".....", "....."} << c << 1;
    QTest::newRow("robots all around") << o << QStringList{".....", ".RRR.", ".R.R.", ".RRR.", "....."} << c << 8;
    QTest::newRow("robot two cells away") << o << QStringList{"R...R", ".....", ".....", ".....", "..R.."} << c << 0;
    QTest::newRow("junk, ally and player threaten nothing")
        << o << QStringList{".....", ".#A#.", ".Y...", ".....", "....."} << c << 0;
    // Cell 50 opens row 1; 49 and 98 close rows 0 and 1 on the far side.
    QTest::newRow("robots across the left edge") << 49 << QStringList{"R", "R"} << 50 << 0;
    // Cell 1 is directly above 50, since 50 − 49 = 1, so this robot does count.
    QTest::newRow("robot above the first column") << 1 << QStringList{"R"} << 50 << 1;
    // The robots stand on 2, 50 and 51, which are all the neighbours cell 1 has.
    QTest::newRow("corner with three robots") << 1 << QStringList{".R", "RR"} << 1 << 3;
}

void TestSafety::touch()
{
    QFETCH(int, origin);
    QFETCH(QStringList, board);
    QFETCH(int, cell);
    QFETCH(int, expected);
    picture::Lay(FGame, origin, board);
    QCOMPARE(FGame.Touch(cell), expected);
}

void TestSafety::canMove_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<int>("expected");

    const int o = Cell(22, 22);
    QTest::newRow("corner, nobody near") << 1 << QStringList{"Y.", ".."} << 3;
    QTest::newRow("inner, nobody near") << o << QStringList{".....", ".....", "..Y..", ".....", "....."} << 8;
    QTest::newRow("walled in by junk") << o << QStringList{".....", ".###.", ".#Y#.", ".###.", "....."} << 0;
    // The robot stands two rows above the player and touches all three upper neighbours, which
    // leaves 8 − 3 = 5.
    QTest::newRow("robot beyond the upper neighbours")
        << o << QStringList{"..R..", ".....", "..Y..", ".....", "....."} << 5;
    QTest::newRow("corner walled by junk and ally") << 1 << QStringList{"Y#", "A#"} << 0;
    // The robot fills the cell to the right and touches those above, below and diagonally right of
    // the player. That rules out five of the eight and leaves the three on the left.
    QTest::newRow("robot next door blocks its own neighbours")
        << o << QStringList{".....", ".....", "..YR.", ".....", "....."} << 3;
}

void TestSafety::canMove()
{
    QFETCH(int, origin);
    QFETCH(QStringList, board);
    QFETCH(int, expected);
    picture::Lay(FGame, origin, board);
    // The player's cell is read from the game, so every board in this table needs a Y.
    QCOMPARE(FGame.CanMove(FGame.PlayerNum()), expected);
}

QTEST_APPLESS_MAIN(TestSafety)
#include "tst_safety.moc"
