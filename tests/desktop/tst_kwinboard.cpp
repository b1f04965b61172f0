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
    // pixel at every scale tested, as a player may put it.
    const qreal scale = FKwin->Scale();
    const int side = qRound(BoardSide * scale);
    const QPoint place(200, 200);
    QVERIFY(FKwin->MoveClientTo(game.Main().Id, place));
    QVERIFY(FKwin->WaitForWindows(
        [&](const QList<TKwinWindow>& windows) {
            return std::any_of(windows.begin(), windows.end(),
                [&](const TKwinWindow& w) { return w.Id == game.Main().Id && w.Client.topLeft() == place; });
        },
        kwintesting::StuckBound));
    // Until KWin shows the window at its new place, painted: every robot
    // the counter tells of on the board.
    const int robots = game.ControlText(QStringLiteral("EditRest")).toInt();
    QImage shot;
    boardlook::TBoardLook look;
    (void)FKwin->WaitForWindows(
        [&](const QList<TKwinWindow>&) {
            shot = FKwin->Shot(QRect(place, game.Main().Client.size()));
            look = shot.isNull() ? boardlook::TBoardLook() : boardlook::LookAtBoard(shot, QRect(0, 0, side, side));
            return look.Robots == robots;
        },
        kwintesting::StuckBound);
    QVERIFY2(!shot.isNull(), qPrintable(FKwin->Problem()));
    const QString seen =
        QStringLiteral("scale %1, window %2: %3").arg(scale).arg(Describe(game.Main()), look.Summary());

    const int outline = qRound(scale);
    for (const boardlook::TBoardSide& each : {look.Left, look.Top, look.Right, look.Bottom})
        QVERIFY2(each.MinBlack == outline && each.MaxBlack == outline && each.Grey == 0, qPrintable(seen));
    QVERIFY2(look.Robots == robots, qPrintable(seen));
    QVERIFY2(look.DistinctRobots == 1, qPrintable(seen));
    // White, black and the sprites' own colours: nothing blended.
    QVERIFY2(look.Colours <= 12, qPrintable(seen));
    QVERIFY2(game.Close(), qPrintable(game.Output()));
}

QTEST_GUILESS_MAIN(TestKwinBoard)
#include "tst_kwinboard.moc"
