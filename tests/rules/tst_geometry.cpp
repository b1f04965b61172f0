/*
 * Checks the arithmetic of a 49 × 49 board whose cells are numbered row by row from 1 to 2401.
 * Each _data method fills a table and the test of the same name runs once per row of it, against
 * CanGo, NeighbourNum or WhereToGO. The last test needs no table: it joins the three functions and
 * checks that a step toward any target is legal and gets closer. The functions are called
 * directly, so the tests share no state and can run in any order.
 */
#include <QTest>

#include "rules/boardgeometry.h"

using zorvik::CanGo;
using zorvik::CellCount;
using zorvik::Column;
using zorvik::NeighbourNum;
using zorvik::Row;
using zorvik::TDirection;
using zorvik::WhereToGO;

// Makes the enum known to Qt's meta-type system, so that a test table can store it in a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(TDirection)

// The board's arithmetic: which neighbours a cell has, their numbers, and
// the direction from one cell toward another.
class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void edges_data();
    void edges();
    void neighbourNumbers_data();
    void neighbourNumbers();
    void whereToGo_data();
    void whereToGo();
    void everyStepTowardATargetStaysOnTheBoard();
};

// Which of the eight directions (reading order) pass the edge test, as a
// 3 × 3 picture around the cell: 'x' for a neighbour on the board.
void TestGeometry::edges_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("around");

    QTest::newRow("top-left corner 1") << 1 << "... .x .xx";
    QTest::newRow("top-right corner 49") << 49 << "... x. xx.";
    QTest::newRow("bottom-left corner 2353") << 2353 << ".xx .x ...";
    QTest::newRow("bottom-right corner 2401") << 2401 << "xx. x. ...";
    QTest::newRow("inner 1201") << 1201 << "xxx xx xxx";
    QTest::newRow("first column 50") << 50 << ".xx .x .xx";
    QTest::newRow("last column 98") << 98 << "xx. x. xx.";
    // 2352 is exactly 48 × 49. Counted from zero it lies in row 47, column 48, because (2352 − 1)
    // / 49 is 47, so a row still follows below. Dividing without first taking off 1 would give row
    // 48 and lose the lower neighbours.
    QTest::newRow("last column, second-to-last row 2352") << 2352 << "xx. x. xx.";
    QTest::newRow("top row 25") << 25 << "... xx xxx";
    QTest::newRow("bottom row 2377") << 2377 << "xxx xx ...";
}

void TestGeometry::edges()
{
    QFETCH(int, cell);
    QFETCH(QString, around);
    // "ul u ur" "l r" "dl d dr": the middle group has no centre character.
    const QString flags = QString(around).remove(' ');
    // A picture of the wrong length stops here, before the loop indexes eight characters.
    QCOMPARE(flags.size(), 8);
    for (int i = 0; i < 8; ++i) QCOMPARE(CanGo(cell, zorvik::ReadingOrder[i]), flags[i] == 'x');
    QCOMPARE(CanGo(cell, zorvik::drNone), false);
}

void TestGeometry::neighbourNumbers_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<TDirection>("direction");
    QTest::addColumn<int>("expected");

    // Moving one row changes the number by 49 and one column by 1, so up-left is 1201 − 49 − 1 =
    // 1151.
    QTest::newRow("up-left of 1201") << 1201 << zorvik::drUpLeft << 1151;
    QTest::newRow("up of 1201") << 1201 << zorvik::drUp << 1152;
    QTest::newRow("up-right of 1201") << 1201 << zorvik::drUpRight << 1153;
    QTest::newRow("left of 1201") << 1201 << zorvik::drLeft << 1200;
    QTest::newRow("right of 1201") << 1201 << zorvik::drRight << 1202;
    QTest::newRow("down-left of 1201") << 1201 << zorvik::drDownLeft << 1249;
    QTest::newRow("down of 1201") << 1201 << zorvik::drDown << 1250;
    QTest::newRow("down-right of 1201") << 1201 << zorvik::drDownRight << 1251;
    // Across an edge the number names a wrong cell, never a refusal.
    QTest::newRow("left of 50 wraps to 49") << 50 << zorvik::drLeft << 49;
    QTest::newRow("right of 49 wraps to 50") << 49 << zorvik::drRight << 50;
    // 1 − 49 = −48: the result may lie outside 1 to 2401, so callers must ask CanGo before using
    // the number as a cell.
    QTest::newRow("up of 1 is off the board") << 1 << zorvik::drUp << -48;
    QTest::newRow("down of 2401 is off the board") << 2401 << zorvik::drDown << 2450;
    QTest::newRow("no direction stays on 1201") << 1201 << zorvik::drNone << 1201;
}

void TestGeometry::neighbourNumbers()
{
    QFETCH(int, cell);
    QFETCH(TDirection, direction);
    QFETCH(int, expected);
    QCOMPARE(NeighbourNum(cell, direction), expected);
}

void TestGeometry::whereToGo_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<TDirection>("expected");

    QTest::newRow("same cell") << 1201 << 1201 << zorvik::drNone;
    QTest::newRow("corner to corner") << 1 << 2401 << zorvik::drDownRight;
    QTest::newRow("back again") << 2401 << 1 << zorvik::drUpLeft;
    // 49 is row 0, column 48 and 50 is row 1, column 0. The target is thus below and far to the
    // left, though its number is just one higher.
    QTest::newRow("49 to 50 goes by columns, not numbers") << 49 << 50 << zorvik::drDownLeft;
    QTest::newRow("up") << 1201 << 25 << zorvik::drUp;
    QTest::newRow("up-right") << 1201 << 49 << zorvik::drUpRight;
    QTest::newRow("right") << 1201 << 1225 << zorvik::drRight;
    QTest::newRow("down") << 1201 << 2377 << zorvik::drDown;
    QTest::newRow("down-left") << 1201 << 2353 << zorvik::drDownLeft;
    QTest::newRow("left") << 1201 << 1177 << zorvik::drLeft;
    // 1226 is row 25, column 0, which is 1 row down and 24 columns left of 1201. The answer is
    // still diagonal: the sign of each difference counts, not its size.
    QTest::newRow("one row down, far left") << 1201 << 1226 << zorvik::drDownLeft;
}

void TestGeometry::whereToGo()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(TDirection, expected);
    QCOMPARE(WhereToGO(from, to), expected);
}

void TestGeometry::everyStepTowardATargetStaysOnTheBoard()
{
    // Tries every ordered pair of different cells, about 5.8 million, so a plain loop with a
    // failure message takes the place of table rows.
    for (int a = 1; a <= CellCount; ++a) {
        for (int b = 1; b <= CellCount; ++b) {
            if (a == b) continue;
            const TDirection d = WhereToGO(a, b);
            const int m = NeighbourNum(a, d);
            // The distance is the larger of the column and row differences, which is the number of
            // moves needed when diagonals are allowed. A right step lowers it by exactly 1.
            const int before = std::max(std::abs(Column(b) - Column(a)), std::abs(Row(b) - Row(a)));
            const int after = std::max(std::abs(Column(b) - Column(m)), std::abs(Row(b) - Row(m)));
            // A step across the left or right edge gives a number that is still on the board, so
            // the range check would miss it. The column check catches it: from 49 to 50 the column
            // jumps by 48.
            if (!CanGo(a, d) || m < 1 || m > CellCount || std::abs(Column(m) - Column(a)) > 1 || after != before - 1)
                QFAIL(qPrintable(QStringLiteral("step from %1 toward %2 goes wrong").arg(a).arg(b)));
        }
    }
}

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
