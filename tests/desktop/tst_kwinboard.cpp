#include <QLibraryInfo>
#include <QTest>
#include <QVersionNumber>

#include "boardlook.h"
#include "gameunderkwin.h"
#include "kwinsession.h"

using kwintesting::TKwinSession;
using kwintesting::TKwinWindow;

namespace {

constexpr int BoardSide = 444; // the board's white square with its outline, in window pixels

// How `shown` holds the picture `drawn` of the same size: -1 as it is, one
// image pixel to one; the column of `drawn` it leaves out where it holds the
// rest of each row one pixel to the left (and something else in its last
// column); -2 otherwise.
int DroppedColumn(const QImage& drawn, const QImage& shown)
{
    if (drawn.size() != shown.size()) return -2;
    const int width = drawn.width();
    int first = width;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < std::min(first, width); ++x) {
            if (drawn.pixel(x, y) != shown.pixel(x, y)) {
                first = x;
                break;
            }
        }
    }
    if (first == width) return -1;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = first; x + 1 < width; ++x) {
            if (drawn.pixel(x + 1, y) != shown.pixel(x, y)) return -2;
        }
    }
    return first;
}

} // namespace

// The real game on a KWin screen of the scale the test runs at
// (underkwin.sh --scale), as KWin puts it on the screen: the board crisp,
// every robot one picture, the outline equally thick all round.
class TestKwinBoard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boardCrispOnTheScreen();

private:
    std::unique_ptr<TKwinSession> FKwin;
};

void TestKwinBoard::initTestCase()
{
    FKwin = std::make_unique<TKwinSession>();
    QVERIFY2(FKwin->Problem().isEmpty(), qPrintable(FKwin->Problem()));
    const qreal scale = FKwin->Scale();
    if (scale != std::floor(scale) && QLibraryInfo::version() < QVersionNumber(6, 8))
        QSKIP("Qt before 6.8 has no fractional scales on Wayland: it draws at 2 and KWin shrinks the picture "
              "(see the README for a crisp board)");
}

void TestKwinBoard::boardCrispOnTheScreen()
{
    TGameUnderKwin game(*FKwin);
    const QString failure = game.Start(LowHighScores());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // KWin puts a window's surface on whole device pixels; the window's
    // width times the scale is not whole (557 × 1.5 = 835.5), and where the
    // window's edges fall on half pixels KWin 6.3 shrinks the surface by a
    // pixel. The window goes where its surface starts on a whole device
    // pixel at every scale tested, as a player may put it, and the pointer
    // away from it, so that no move hint comes up on the board.
    const qreal scale = FKwin->Scale();
    const QPoint place(200, 200);
    QVERIFY(FKwin->MovePointer(FKwin->ScreenGeometry().bottomRight() - QPoint(10, 10)));
    QVERIFY(FKwin->MoveClientTo(game.Main().Id, place));
    QVERIFY(FKwin->WaitForWindows(
        [&](const QList<TKwinWindow>& windows) {
            return std::any_of(windows.begin(), windows.end(),
                [&](const TKwinWindow& w) { return w.Id == game.Main().Id && w.Client.topLeft() == place; });
        },
        kwintesting::StuckBound));
    // Until KWin shows the window at its new place as the game drew it.
    const QImage drawn = game.Drawn().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!drawn.isNull(), "no picture of the window from the game");
    QImage shot;
    int dropped = -2;
    (void)FKwin->WaitForWindows(
        [&](const QList<TKwinWindow>&) {
            shot = FKwin->Shot(QRect(place, game.Main().Client.size()));
            dropped = DroppedColumn(drawn, shot);
            return dropped >= -1;
        },
        kwintesting::StuckBound);
    QVERIFY2(!shot.isNull(), qPrintable(FKwin->Problem()));
    // One image pixel to one device pixel: the game's own picture, as the
    // Wayland rule for fractional scales makes it (the window's size times
    // the scale, a half rounded up: 836 pixels for 835.5). Where that width
    // ends on a half pixel, KWin 6.7 shows the window in the pixels rounded
    // down and so leaves one column of the picture out (see the README);
    // the rest is still the game's own, pixel for pixel.
    const qreal deviceWidth = game.Main().Client.width() * scale;
    const bool halfPixel = deviceWidth - std::floor(deviceWidth) == 0.5;
    const QString shown = QStringLiteral("scale %1, window %2: the game's picture %3")
                              .arg(scale)
                              .arg(Describe(game.Main()),
                                  dropped == -1      ? QStringLiteral("one to one")
                                      : dropped >= 0 ? QStringLiteral("less its column %1").arg(dropped)
                                                     : QStringLiteral("not shown"));
    QVERIFY2(dropped == -1 || (halfPixel && dropped >= 0), qPrintable(shown));

    // The board in it: as large as the scale makes it (a column less where
    // KWin left one of its columns out).
    const int side = qRound(BoardSide * scale);
    const int width = dropped >= 0 && dropped < side ? side - 1 : side;
    const boardlook::TBoardLook look = boardlook::LookAtBoard(shot, QRect(0, 0, width, side));
    const QString seen = shown + QStringLiteral("; ") + look.Summary();
    const int outline = qRound(scale);
    for (const boardlook::TBoardSide& each : {look.Left, look.Top, look.Right, look.Bottom})
        QVERIFY2(each.MinBlack == outline && each.MaxBlack == outline && each.Grey == 0, qPrintable(seen));
    QVERIFY2(look.Robots == game.ControlText(QStringLiteral("EditRest")).toInt(), qPrintable(seen));
    QVERIFY2(look.DistinctRobots == 1, qPrintable(seen));
    // White, black and the sprites' own colours: nothing blended.
    QVERIFY2(look.Colours <= 12, qPrintable(seen));
    QVERIFY2(game.Close(), qPrintable(game.Output()));
}

QTEST_GUILESS_MAIN(TestKwinBoard)
#include "tst_kwinboard.moc"
