/*
 * Checks the drawn board pixel by pixel, and the arithmetic between cell numbers and pixels that
 * drawing and picking rest on. The drawing tests build a window, mostly lay out a small position,
 * and compare shots of it with the expected pictures or with an earlier shot. The tests of move
 * hints drive the pointer and the timer by hand: a pointer near the player draws frames and sets
 * the tick counter to zero, and eleven ticks or an expose event wipe them. The board has 49 by 49
 * cells at a step of 9 pixels, numbered from 1 row by row.
 */
#include <QExposeEvent>
#include <QTest>

#include "boardpicture.h"
#include "window/boardsurface.h"
#include "scriptedrandom.h"
#include "windowtesting.h"

using namespace windowtesting;
using zorvik::TBoardSurface;
using zorvik::TZorvikGame;

namespace {

// The alpha byte is part of each value, because QImage::pixel returns it as FF for an opaque pixel
// and the tests compare all 32 bits.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Lavender = 0xFF8080FF;

// The frame pixel of a neighbour that no other neighbour's frame and no
// sprite can cover: the middle of its side facing away from the player.
QPoint OuterFramePixel(int32_t player, zorvik::TDirection d)
{
    // For a player at cell 1 and the neighbour below, cell 50, `at` is (1, 10) and the result (5,
    // 19), on the frame's bottom side.
    const int32_t n = zorvik::NeighbourNum(player, d);
    const QPoint at = TBoardSurface::NumToZahyo(n);
    const int dx = zorvik::Column(n) - zorvik::Column(player);
    const int dy = zorvik::Row(n) - zorvik::Row(player);
    // The row is tested first, so a diagonal neighbour gives a pixel of its top or bottom side;
    // just the left and right neighbours reach the last line.
    if (dy < 0) return at + QPoint(4, 0);
    if (dy > 0) return at + QPoint(4, 9);
    return dx < 0 ? at + QPoint(0, 4) : at + QPoint(9, 4);
}

// The pixels of the 29 × 29 square that the frames of the player's
// neighbours may cover.
QRect HintZone(int32_t player)
{
    // Offsets -9 to 19 from the sprite's corner, the same range in which hintZoneEdges expects the
    // pointer to bring up hints. At the board's edge the square reaches past the picture, which
    // does no harm, as it is only asked whether it contains a pixel.
    const QPoint at = TBoardSurface::NumToZahyo(player);
    return {at.x() - 9, at.y() - 9, 29, 29};
}

// Whether two shots differ anywhere outside `except`.
bool SameOutside(const QImage& a, const QImage& b, const QRect& except)
{
    // The loops run over the size of `a` and read `b` at the same points, so both shots must have
    // the same size.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!except.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

} // namespace

// Lets the cell state be a column type for the test data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(zorvik::TCellState)

// How the board looks: outline, sprites, move hints and when they vanish.
class TestBoardDrawing : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration and calls each _data function before
    // its test. Each drawing test builds its own fixture, so none relies on what another left
    // behind.
    void outlineAtZeroAndFourFortyThree();
    void spriteInEachCorner_data();
    void spriteInEachCorner();
    void legendAndDirectionPictures();
    void zahyoToNum_data();
    void zahyoToNum();
    void numToZahyoPlacesEveryCellOnItsPickSquare();
    void hintFramesOnSafeNeighboursOnly_data();
    void hintFramesOnSafeNeighboursOnly();
    void hintZoneEdges_data();
    void hintZoneEdges();
    void timerWipesHintsOnTheEleventhTick();
    void uncoveringTheWindowWipesHints();
    void hintRepaintsReachTheScreen();
};

void TestBoardDrawing::outlineAtZeroAndFourFortyThree()
{
    TWindowFixture f;
    Arrange(f.Window, 1, {});
    const QImage shot = Shot(f.Window);

    // The four sides of the outline are walked at once. The shot shows the whole window, but the
    // panel begins at x 444, so these checks stay on the board.
    for (int i = 0; i <= 443; ++i) {
        QCOMPARE(shot.pixel(i, 0), Black);
        QCOMPARE(shot.pixel(i, 443), Black);
        QCOMPARE(shot.pixel(0, i), Black);
        QCOMPARE(shot.pixel(443, i), Black);
    }
    for (int y = 1; y <= 442; ++y)
        for (int x = 1; x <= 442; ++x) QCOMPARE(shot.pixel(x, y), White);
}

void TestBoardDrawing::spriteInEachCorner_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<zorvik::TCellState>("state");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPoint>("at");

    // The positions follow from the step of 9 after the one-pixel outline: cell 49 is column 48
    // counted from 0, so x is 1 + 48 * 9 = 433. Cell 50 starts the second row, at y 10.
    QTest::newRow("robot at cell 1") << 1 << zorvik::stRobot << RobotMap() << QPoint(1, 1);
    QTest::newRow("junk heap at cell 49") << 49 << zorvik::stJunkHeap << JunkHeapMap() << QPoint(433, 1);
    QTest::newRow("ally at cell 2353") << 2353 << zorvik::stProbot << ProbotMap() << QPoint(1, 433);
    QTest::newRow("player at cell 2401") << 2401 << zorvik::stYou << YouMap() << QPoint(433, 433);
    QTest::newRow("player at cell 50") << 50 << zorvik::stYou << YouMap() << QPoint(1, 10);
}

void TestBoardDrawing::spriteInEachCorner()
{
    QFETCH(int, cell);
    QFETCH(zorvik::TCellState, state);
    QFETCH(QImage, picture);
    QFETCH(QPoint, at);

    TWindowFixture f;
    // An empty layout first, so that the one sprite set below is all there is and every other
    // pixel inside the outline can be required to be white.
    picture::Lay(f.Window.Game(), 1, {});
    f.Window.Game().Arrange().SetCell(cell, state);
    f.Window.Game().Arrange().BeginStageHere();
    const QImage shot = Shot(f.Window);

    QCOMPARE(Difference(shot, at, picture), QString());
    const QRect sprite(at, picture.size());
    for (int y = 1; y <= 442; ++y)
        for (int x = 1; x <= 442; ++x)
            if (!sprite.contains(x, y)) QCOMPARE(shot.pixel(x, y), White);
}

void TestBoardDrawing::legendAndDirectionPictures()
{
    TWindowFixture f;
    const QImage shot = Shot(f.Window);

    // Panel1 at 444, 0; the legend Panel2 at 6, 5 inside it.
    const QPoint legend(444 + 6, 5);
    // The first picture lands at (460, 10) of the window, and the four follow each other at a step
    // of 13 pixels.
    QCOMPARE(Difference(shot, legend + QPoint(10, 5), RobotMap()), QString());
    QCOMPARE(Difference(shot, legend + QPoint(10, 18), JunkHeapMap()), QString());
    QCOMPARE(Difference(shot, legend + QPoint(10, 31), YouMap()), QString());
    QCOMPARE(Difference(shot, legend + QPoint(10, 44), ProbotMap()), QString());
    QCOMPARE(Difference(shot, QPoint(444 + 44, 146), ArrowMap()), QString());
}

void TestBoardDrawing::zahyoToNum_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("cell");

    // A pick square is 9 pixels wide and starts at 0, not at the sprite's corner. So (9, 9) is
    // column 1, row 1, which is cell 1 * 49 + 1 + 1 = 51, and 440 is the last pixel of column 48.
    // From 441 on the answer is 0, no cell.
    QTest::newRow("top-left pixel") << 0 << 0 << 1;
    QTest::newRow("last pixel of cell 1's pick square") << 8 << 8 << 1;
    QTest::newRow("cell 1's last sprite column picks cell 2") << 9 << 0 << 2;
    QTest::newRow("second row, second column") << 9 << 9 << 51;
    QTest::newRow("top-right cell") << 432 << 0 << 49;
    QTest::newRow("bottom-right cell") << 440 << 440 << 2401;
    QTest::newRow("last sprite column is off the board") << 441 << 0 << 0;
    QTest::newRow("last sprite row is off the board") << 0 << 441 << 0;
    QTest::newRow("the outline") << 443 << 443 << 0;
}

void TestBoardDrawing::zahyoToNum()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, cell);
    QCOMPARE(TBoardSurface::ZahyoToNum(x, y), cell);
}

void TestBoardDrawing::numToZahyoPlacesEveryCellOnItsPickSquare()
{
    QCOMPARE(TBoardSurface::NumToZahyo(1), QPoint(1, 1));
    QCOMPARE(TBoardSurface::NumToZahyo(49), QPoint(433, 1));
    QCOMPARE(TBoardSurface::NumToZahyo(50), QPoint(1, 10));
    QCOMPARE(TBoardSurface::NumToZahyo(2401), QPoint(433, 433));
    for (int32_t n = 1; n <= zorvik::CellCount; ++n) {
        const QPoint at = TBoardSurface::NumToZahyo(n);
        // Both the sprite's corner and the pixel diagonally before it must lead back to the cell.
        // For cell 2401 these are 433 and 432, which both fall into column and row 48.
        QCOMPARE(TBoardSurface::ZahyoToNum(at.x(), at.y()), n);
        QCOMPARE(TBoardSurface::ZahyoToNum(at.x() - 1, at.y() - 1), n);
    }
}

void TestBoardDrawing::hintFramesOnSafeNeighboursOnly_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("hinted"); // direction codes

    // The robot two cells to the left makes every left neighbour unsafe; the
    // heap blocks the upper right.
    QTest::newRow("robot and heap beside")
        << picture::Cell(22, 23) << QStringList{"...#.", "R.Y..", "....."} << QList<int>{2, 4, 6, 5};
    // The ring of robots stands two cells away, so each of the eight neighbours touches a robot
    // and none is hinted.
    QTest::newRow("boxed in") << picture::Cell(21, 22) << QStringList{"RRRRR", "R...R", "R.Y.R", "R...R", "RRRRR"}
                              << QList<int>{};
    // In a corner just three neighbours exist; the other directions must not be hinted.
    QTest::newRow("top-left corner") << 1 << QStringList{"Y"} << QList<int>{4, 6, 5};
    QTest::newRow("bottom-right corner") << 2401 << QStringList{"Y"} << QList<int>{1, 2, 8};
}

void TestBoardDrawing::hintFramesOnSafeNeighboursOnly()
{
    QFETCH(int, origin);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, hinted);

    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));
    Arrange(f.Window, origin, rows);
    const int32_t player = f.Window.Game().PlayerNum();
    const QPoint you = TBoardSurface::NumToZahyo(player);
    // Two ticks bring the counter above zero, so the zero checked after the pointer move shows
    // that the move reset it.
    f.Window.Timer1Timer();
    f.Window.Timer1Timer();
    const QImage before = Shot(f.Window);

    MovePointer(f.Window, you + QPoint(4, 4));
    const QImage after = Shot(f.Window);

    QCOMPARE(f.Window.HintTicks(), 0);
    QVERIFY(SameOutside(before, after, HintZone(player)));
    // The frames above and to the left overlap the player's first row and
    // column by a pixel; the rest of the sprite stays.
    QCOMPARE(Difference(after, you + QPoint(1, 1), YouMap().copy(1, 1, 8, 8)), QString());
    for (zorvik::TDirection d : zorvik::ReadingOrder) {
        // Directions that lead off the board have no neighbour to look at.
        if (!zorvik::CanGo(player, d)) continue;
        const QPoint outer = OuterFramePixel(player, d);
        // Fails both ways: when a safe neighbour has no frame and when an unsafe one has it.
        QVERIFY2((after.pixel(outer) == Lavender) == hinted.contains(d),
            qPrintable(QStringLiteral("direction %1").arg(int(d))));
        if (hinted.contains(d))
            QCOMPARE(Difference(after, TBoardSurface::NumToZahyo(zorvik::NeighbourNum(player, d)) + QPoint(1, 1),
                         FrameMap().copy(1, 1, 8, 8)),
                QString());
    }
}

void TestBoardDrawing::hintZoneEdges_data()
{
    QTest::addColumn<QPoint>("offset"); // from the player's sprite
    QTest::addColumn<bool>("inside");

    // The offsets count from the sprite's top-left corner, so the zone reaches 9 pixels to the
    // left and up but 19 to the right and down. Each edge is tested with the last pixel inside and
    // the first one outside.
    QTest::newRow("ten left") << QPoint(-10, 4) << false;
    QTest::newRow("nine left") << QPoint(-9, 4) << true;
    QTest::newRow("ten up") << QPoint(4, -10) << false;
    QTest::newRow("nine up") << QPoint(4, -9) << true;
    QTest::newRow("nineteen right") << QPoint(19, 4) << true;
    QTest::newRow("twenty right") << QPoint(20, 4) << false;
    QTest::newRow("nineteen down") << QPoint(4, 19) << true;
    QTest::newRow("twenty down") << QPoint(4, 20) << false;
    QTest::newRow("far away") << QPoint(200, 200) << false;
}

void TestBoardDrawing::hintZoneEdges()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, inside);

    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));
    Arrange(f.Window, picture::Cell(5, 5), {"Y"});
    const QPoint you = TBoardSurface::NumToZahyo(f.Window.Game().PlayerNum());
    // Three ticks tell the cases apart: a pointer inside the zone resets the counter to 0, one
    // outside leaves it at 3.
    for (int tick = 0; tick < 3; ++tick) f.Window.Timer1Timer();
    const QImage before = Shot(f.Window);

    MovePointer(f.Window, you + offset);

    QCOMPARE(f.Window.HintTicks(), inside ? 0 : 3);
    QCOMPARE(Shot(f.Window) != before, inside);
}

void TestBoardDrawing::timerWipesHintsOnTheEleventhTick()
{
    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));
    Arrange(f.Window, picture::Cell(5, 5), {"Y"});
    const QImage clean = Shot(f.Window);
    const QPoint you = TBoardSurface::NumToZahyo(f.Window.Game().PlayerNum());
    MovePointer(f.Window, you + QPoint(4, 4));
    const QImage hinted = Shot(f.Window);
    // Without this check the test would also pass if no hint had ever been drawn.
    QVERIFY(hinted != clean);

    // Ten ticks just count and leave the frames alone; the eleventh wipes them and starts the
    // count again at 0.
    for (int tick = 1; tick <= 10; ++tick) f.Window.Timer1Timer();
    QCOMPARE(f.Window.HintTicks(), 10);
    QCOMPARE(Shot(f.Window), hinted);

    f.Window.Timer1Timer();
    QCOMPARE(f.Window.HintTicks(), 0);
    QCOMPARE(Shot(f.Window), clean);
}

void TestBoardDrawing::uncoveringTheWindowWipesHints()
{
    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));
    Arrange(f.Window, picture::Cell(5, 5), {"Y"});
    const QImage clean = Shot(f.Window);
    MovePointer(f.Window, TBoardSurface::NumToZahyo(f.Window.Game().PlayerNum()) + QPoint(4, 4));
    QVERIFY(Shot(f.Window) != clean);

    // What the f.Window system sends when a covering f.Window goes away.
    QExposeEvent uncovered(QRegion(f.Window.rect()));
    // sendEvent delivers the event before it returns, so the next shot already shows its effect.
    // The window handle is there because the window was shown first.
    QCoreApplication::sendEvent(f.Window.windowHandle(), &uncovered);

    QCOMPARE(Shot(f.Window), clean);
}

// Drawing the hints and wiping them each repaint only part of the board; the
// screen must then show exactly what a full render shows.
void TestBoardDrawing::hintRepaintsReachTheScreen()
{
    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));
    auto* board = f.Window.findChild<QWidget*>(QStringLiteral("BoardView"));
    QVERIFY(board);
    Arrange(f.Window, picture::Cell(5, 5), {"Y"});
    // Asked before any comparison, since a null capture says nothing about the drawing.
    if (BoardOnScreen(f.Window).isNull()) QSKIP("this platform cannot capture a window's contents");
    // The screen catches up with a repaint only after events have run, so the capture is retried
    // until it matches, while Shot renders the board directly.
    QTRY_COMPARE(BoardOnScreen(f.Window), Shot(*board));
    const QImage clean = Shot(*board);

    const QPoint you = TBoardSurface::NumToZahyo(f.Window.Game().PlayerNum());
    MovePointer(f.Window, you + QPoint(4, 4));
    QVERIFY(Shot(*board) != clean);
    QTRY_COMPARE(BoardOnScreen(f.Window), Shot(*board));

    // This offset lies outside the hint zone, so the move does not reset the counter and eleven
    // ticks are enough to wipe the frames.
    MovePointer(f.Window, you + QPoint(200, 200));
    for (int tick = 1; tick <= 11; ++tick) f.Window.Timer1Timer();
    QCOMPARE(Shot(*board), clean);
    QTRY_COMPARE(BoardOnScreen(f.Window), clean);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
ZORVIK_WINDOW_TEST_MAIN(TestBoardDrawing)
#include "tst_boarddrawing.moc"
