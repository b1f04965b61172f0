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

    const qreal scale = FKwin->Scale();
    const int side = qRound(BoardSide * scale);
    // Where KWin put the window: the board's top-left corner is the corner of
    // the window's own surface, its device pixel found in the picture.
    const QRect client = game.Main().Client;
    const QRect around = client.adjusted(-4, -4, 4, 4);
    const QImage shot = FKwin->Shot(around);
    QVERIFY2(!shot.isNull(), qPrintable(FKwin->Problem()));
    const QRect board = boardlook::FindBoard(shot, QPoint(qRound(4 * scale), qRound(4 * scale)), side);
    const boardlook::TBoardLook look = boardlook::LookAtBoard(shot, board);
    const QString seen =
        QStringLiteral("scale %1, window %2: %3").arg(scale).arg(Describe(game.Main()), look.Summary());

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
