#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QTest>

#include <cmath>

#include "boardpicture.h"
#include "window/boardsurface.h"
#include "window/boardview.h"
#include "windowtesting.h"

using namespace windowtesting;
using zorvik::TBoardSurface;

namespace {

// The screen of Qt's offscreen platform at the scale `ratio`
// (screenscales.json lays one out for each).
QScreen* ScreenAt(qreal ratio)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (qFuzzyCompare(screen->devicePixelRatio(), ratio)) return screen;
    }
    return nullptr;
}

// Puts the window on that screen, before it is shown or after.
bool MoveOnto(zorvik::TZorvik& window, qreal ratio)
{
    QScreen* screen = ScreenAt(ratio);
    if (!screen) return false;
    window.move(screen->geometry().topLeft() + QPoint(100, 100));
    return true;
}

// Where what the screen shows differs from `fresh`, a full render of the
// board; empty where they match. Qt's offscreen platform captures a window
// of a scale other than 1 only as far as its size in window pixels reaches
// in device pixels, so at those scales the screen's shot is the board's
// top-left part (all of it were Qt to capture all), and only that part is
// compared.
QString Mismatch(const QImage& onScreen, const QImage& fresh)
{
    if (onScreen.isNull()) return QStringLiteral("nothing on the screen");
    if (onScreen.width() > fresh.width() || onScreen.height() > fresh.height())
        return QStringLiteral("the screen shows more than the board");
    for (int y = 0; y < onScreen.height(); ++y) {
        for (int x = 0; x < onScreen.width(); ++x) {
            if (onScreen.pixel(x, y) != fresh.pixel(x, y))
                return QStringLiteral("device pixel (%1, %2): %3 on the screen, %4 in a full render")
                    .arg(x)
                    .arg(y)
                    .arg(onScreen.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(fresh.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

// The board as a view that never saw another scale paints the window's
// board at `ratio`.
QImage FreshBoard(zorvik::TZorvik& window, qreal ratio)
{
    zorvik::TBoardView view;
    view.Show(&window.Surface().Image());
    return PaintedBoard(view, ratio);
}

// A press on the middle of cell `n`'s picture.
void PressOn(zorvik::TZorvik& window, int32_t n)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, TBoardSurface::NumToZahyo(n) + QPoint(4, 4));
}

} // namespace

// The real window on screens whose scale Qt leaves as it is (as on Wayland
// at 125, 150 and 175 %, and GNOME's 133 and 167 %), the board drawn in whole
// device pixels: the hints' repaint reaches the screen, and a window moved
// to a screen of another scale draws and picks by that scale.
class TestScreenScales : public QObject {
    Q_OBJECT

private slots:
    void hintFramesReachTheScreen_data();
    void hintFramesReachTheScreen();
    void boardFollowsTheWindowsScreen_data();
    void boardFollowsTheWindowsScreen();
};

void TestScreenScales::hintFramesReachTheScreen_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("player");

    // Off the diagonal either way, so that a repaint taking its rows from
    // the hints' columns, or its columns from their rows, misses them.
    for (const qreal ratio : {1.25, 4.0 / 3, 1.5, 5.0 / 3, 1.75}) {
        QTest::addRow("%.3g, right of the diagonal", ratio) << ratio << picture::Cell(29, 5);
        QTest::addRow("%.3g, below the diagonal", ratio) << ratio << picture::Cell(5, 23);
    }
}

// After the pointer comes near the player, the screen shows what a full
// render of the board shows: every hint frame, and nothing left of before.
void TestScreenScales::hintFramesReachTheScreen()
{
    QFETCH(qreal, ratio);
    QFETCH(int, player);

    TWindowFixture f;
    QVERIFY(MoveOnto(f.Window, ratio));
    QVERIFY(f.ShowInTheMiddle(player));
    QCOMPARE(f.Window.windowHandle()->devicePixelRatio(), ratio);
    auto* board = f.Window.findChild<QWidget*>(QStringLiteral("BoardView"));
    QVERIFY(board);
    QTRY_COMPARE(Mismatch(BoardOnScreen(f.Window), Shot(*board)), QString());
    const QImage clean = Shot(*board);
    // The hints lie within what the screen's shot shows.
    const QPoint you = TBoardSurface::NumToZahyo(player);
    const QRectF zone(QPointF(you - QPoint(9, 9)) * ratio, QSizeF(29, 29) * ratio);
    QVERIFY(QRectF(BoardOnScreen(f.Window).rect()).contains(zone));

    MovePointer(f.Window, you + QPoint(4, 4));
    const QImage hinted = Shot(*board);
    QVERIFY(hinted != clean);
    QTRY_COMPARE(Mismatch(BoardOnScreen(f.Window), hinted), QString());
}

void TestScreenScales::boardFollowsTheWindowsScreen_data()
{
    QTest::addColumn<qreal>("from");
    QTest::addColumn<qreal>("to");

    QTest::newRow("125 % to 175 %") << 1.25 << 1.75;
    QTest::newRow("175 % to 125 %") << 1.75 << 1.25;
    QTest::newRow("100 % to 150 %") << 1.0 << 1.5;
    QTest::newRow("150 % to 200 %") << 1.5 << 2.0;
}

// A window moved from a screen of one scale to one of another: there the
// screen shows the board as the new scale lays it out, and a press picks
// the cell shown under it.
void TestScreenScales::boardFollowsTheWindowsScreen()
{
    QFETCH(qreal, from);
    QFETCH(qreal, to);

    TWindowFixture f;
    QVERIFY(MoveOnto(f.Window, from));
    QVERIFY(f.ShowInTheMiddle());
    QCOMPARE(f.Window.windowHandle()->devicePixelRatio(), from);
    PressOn(f.Window, MiddleCell + 1);
    QCOMPARE(f.Window.Game().PlayerNum(), MiddleCell + 1);
    QTRY_COMPARE(Mismatch(BoardOnScreen(f.Window), FreshBoard(f.Window, from)), QString());

    QVERIFY(MoveOnto(f.Window, to));
    QTRY_COMPARE(f.Window.windowHandle()->devicePixelRatio(), to);
    QTRY_COMPARE(Mismatch(BoardOnScreen(f.Window), FreshBoard(f.Window, to)), QString());
    PressOn(f.Window, MiddleCell + 1 + zorvik::BoardSize);
    QCOMPARE(f.Window.Game().PlayerNum(), MiddleCell + 1 + zorvik::BoardSize);
}

ZORVIK_WINDOW_TEST_MAIN(TestScreenScales)
#include "tst_screenscales.moc"
