#include <QPainter>
#include <QTest>

#include <vector>

#include "window/boardsurface.h"
#include "window/boardview.h"
#include "windowtesting.h"

using namespace windowtesting;
using zorvik::TBoardSurface;
using zorvik::TBoardView;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Lavender = 0xFF8080FF;
constexpr int Side = TBoardSurface::Side;
constexpr int Cells = zorvik::BoardSize;
constexpr int Cell = zorvik::TZorvikGame::CellSize;

void AddScales()
{
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) QTest::addRow("%g", ratio) << ratio;
}

// A colour of its own for every cell number a press can pick, 0 included.
QRgb CellColour(int32_t cell)
{
    return 0xFF000000 | QRgb((cell + 1) * 97);
}

// A board whose every pixel has the colour of the cell a press on it picks.
QImage PickMap()
{
    QImage surface(Side, Side, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) surface.setPixel(x, y, CellColour(TBoardSurface::ZahyoToNum(x, y)));
    return surface;
}

// The runs of pixels that are not white along `count` pixels from `from`,
// stepping by `step`: their lengths, and the shortest white run between two.
struct TRuns {
    std::vector<int> Lengths;
    int NarrowestGap = 1 << 30;
};

TRuns NonWhiteRuns(const QImage& shot, QPoint from, QPoint step, int count)
{
    TRuns runs;
    int gap = -1; // white pixels since the last run; -1 before the first
    for (int i = 0; i < count; ++i, from += step) {
        if (shot.pixel(from) == White) {
            if (gap >= 0) ++gap;
            continue;
        }
        if (gap != 0) {
            if (gap > 0) runs.NarrowestGap = std::min(runs.NarrowestGap, gap);
            runs.Lengths.push_back(0);
        }
        ++runs.Lengths.back();
        gap = 0;
    }
    return runs;
}

// The thickness of every lavender run along `count` pixels from `from`.
std::vector<int> LavenderRuns(const QImage& shot, QPoint from, QPoint step, int count)
{
    std::vector<int> runs;
    bool inRun = false;
    for (int i = 0; i < count; ++i, from += step) {
        const bool lavender = shot.pixel(from) == Lavender;
        if (lavender && !inRun) runs.push_back(0);
        if (lavender) ++runs.back();
        inRun = lavender;
    }
    return runs;
}

} // namespace

// The board's pixels on a screen of any scale, whole or fractional: what
// each device pixel shows and what a press on it picks.
class TestBoardPixels : public QObject {
    Q_OBJECT

private slots:
    void pressPicksTheCellShown_data() { AddScales(); }
    void pressPicksTheCellShown();
    void everyCellAlikeWithWhiteBetween_data() { AddScales(); }
    void everyCellAlikeWithWhiteBetween();
    void hintFramesEvenAllRound_data() { AddScales(); }
    void hintFramesEvenAllRound();
};

// Along a row and a column through the board, every device pixel: the cell
// whose colour is painted there is the cell a press in that pixel picks.
void TestBoardPixels::pressPicksTheCellShown()
{
    QFETCH(qreal, ratio);

    const QImage map = PickMap();
    TBoardView view;
    view.Show(&map);
    const QImage shot = PaintedBoard(view, ratio);
    QCOMPARE(shot.size(), QSize(qRound(Side * ratio), qRound(Side * ratio)));

    const int device = shot.width();
    const int middle = device / 2 + 1;
    QStringList wrong;
    for (int d = 0; d < device; ++d) {
        for (const QPoint at : {QPoint(d, middle), QPoint(middle, d)}) {
            const QPoint picked = view.BoardPixelAt((QPointF(at) + QPointF(0.5, 0.5)) / ratio, ratio);
            const QRgb acted = CellColour(TBoardSurface::ZahyoToNum(picked.x(), picked.y()));
            if (shot.pixel(at) != acted)
                wrong << QStringLiteral("(%1,%2) picks board pixel (%3,%4)")
                             .arg(at.x())
                             .arg(at.y())
                             .arg(picked.x())
                             .arg(picked.y());
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 12).join(u'\n')));
    // At the far edge of the board's last device pixel too, where rounding
    // would tip it over into the next.
    const QPoint last = view.BoardPixelAt(QPointF(device - 0.001, device - 0.001) / ratio, ratio);
    QCOMPARE(last, QPoint(Side - 1, Side - 1));
}

// A board full of players' pictures, whose middle row and column have no
// white pixel: every cell's picture is equally large, and at least one white
// device pixel stays between two cells' pictures, across and down.
void TestBoardPixels::everyCellAlikeWithWhiteBetween()
{
    QFETCH(qreal, ratio);

    QImage surface(Side, Side, QImage::Format_RGB32);
    surface.fill(White);
    QPainter painter(&surface);
    painter.setPen(Black);
    painter.drawRect(0, 0, Side - 1, Side - 1);
    for (int32_t n = 1; n <= Cells * Cells; ++n) painter.drawImage(TBoardSurface::NumToZahyo(n), YouMap());
    painter.end();
    TBoardView view;
    view.Show(&surface);
    const QImage shot = PaintedBoard(view, ratio);

    // The device row and column through the pictures' middle row and column
    // in the board's middle cell.
    const QPoint middle = TBoardSurface::NumToZahyo(MiddleCell) + QPoint(4, 4);
    const QPoint device(int((middle.x() + 0.5) * ratio), int((middle.y() + 0.5) * ratio));
    const int outline = std::max(1, qRound(ratio));
    const int inside = shot.width() - 2 * outline;
    for (const TRuns& runs : {NonWhiteRuns(shot, QPoint(outline, device.y()), QPoint(1, 0), inside),
             NonWhiteRuns(shot, QPoint(device.x(), outline), QPoint(0, 1), inside)}) {
        QCOMPARE(int(runs.Lengths.size()), Cells);
        QVERIFY2(std::count(runs.Lengths.begin(), runs.Lengths.end(), runs.Lengths.front()) == Cells,
            qPrintable(QStringLiteral("pictures %1 to %2 wide")
                           .arg(*std::min_element(runs.Lengths.begin(), runs.Lengths.end()))
                           .arg(*std::max_element(runs.Lengths.begin(), runs.Lengths.end()))));
        QVERIFY(runs.NarrowestGap >= 1);
    }
}

// Move hints framed in every column and every row of the board: each frame's
// four sides equally thick, and as thick as every other frame's.
void TestBoardPixels::hintFramesEvenAllRound()
{
    QFETCH(qreal, ratio);

    // Frames never touch: every other column of two rows, then every other
    // row of two columns, so that each cell's first column and row carries
    // a frame.
    std::vector<int32_t> alongRows, alongColumns;
    for (int i = 0; i < Cells; ++i) {
        alongRows.push_back((i % 2 == 0 ? 10 : 20) * Cells + i + 1);
        alongColumns.push_back(i * Cells + (i % 2 == 0 ? 14 : 34) + 1);
    }
    int thickness = 0;
    for (const std::vector<int32_t>& framed : {alongRows, alongColumns}) {
        TBoardSurface surface;
        surface.SetSprites({RobotMap(), JunkHeapMap(), YouMap(), FrameMap(), ProbotMap()});
        for (int32_t n : framed) surface.DrawFrame(n);
        TBoardView view;
        view.Show(&surface.Image());
        const QImage shot = PaintedBoard(view, ratio);

        for (int32_t n : framed) {
            const QPoint at = TBoardSurface::NumToZahyo(n);
            // Across and down the frame's middle, from within the cell
            // before it to within the cell after it.
            const QPoint middle(int((at.x() + 5) * ratio), int((at.y() + 5) * ratio));
            const QPoint from(std::max(int((at.x() - 3) * ratio), 0), std::max(int((at.y() - 3) * ratio), 0));
            const int span = int(16 * ratio);
            const std::vector<int> across =
                LavenderRuns(shot, QPoint(from.x(), middle.y()), QPoint(1, 0), std::min(span, shot.width() - from.x()));
            const std::vector<int> down = LavenderRuns(
                shot, QPoint(middle.x(), from.y()), QPoint(0, 1), std::min(span, shot.height() - from.y()));
            const auto sides = [](const std::vector<int>& runs) {
                QStringList text;
                for (int run : runs) text << QString::number(run);
                return text.join(u',');
            };
            const QString where =
                QStringLiteral("frame of cell %1: across %2, down %3").arg(n).arg(sides(across), sides(down));
            QVERIFY2(across.size() == 2 && down.size() == 2, qPrintable(where));
            if (thickness == 0) thickness = across[0];
            QVERIFY2(thickness >= 1, qPrintable(where));
            for (int side : {across[0], across[1], down[0], down[1]}) QVERIFY2(side == thickness, qPrintable(where));
        }
    }
}

ZORVIK_WINDOW_TEST_MAIN(TestBoardPixels)
#include "tst_boardpixels.moc"
