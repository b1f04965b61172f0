/*
 * Checks where the window opens for a stored position, in two steps. The first puts many positions
 * and made-up screen layouts to PlaceWindow alone, so no real screens are needed. The second opens
 * a real window with the position in its settings and checks that it lands where the same rule
 * says on the platform's primary screen.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "scriptedrandom.h"
#include "window/desktop/windowplacement.h"
#include "windowtesting.h"

using windowtesting::PlainSettings;

namespace {

// The window as designed: 563 × 474 outside, a title bar 27 pixels high.
constexpr QSize Frame(563, 474);
constexpr int TitleHeight = 27;

// A 1920 × 1080 primary screen with a 32-pixel panel at its top, and a
// 1280 × 1024 screen to its right whose top lies 100 pixels lower.
const QRect Primary(0, 32, 1920, 1048);
// Primary ends before x = 1920 and y = 1080, and Second covers x from 1920 to 3199 and y from 100
// to 1123. The area right of Primary and above y = 100 therefore belongs to no screen, which one
// of the rows uses.
const QRect Second(1920, 100, 1280, 1024);

} // namespace

// Where the window opens for the position stored at the last close.
class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void storedPositionOnTheScreens_data();
    void storedPositionOnTheScreens();
    void windowOpensWhereTheRuleSays_data();
    void windowOpensWhereTheRuleSays();
};

// In these rows a position is kept as long as the whole title bar lies on the screens, even if the
// rest of the window hangs off. Otherwise the window is moved just far enough for its whole frame
// to fit on one screen.
void TestPlacement::storedPositionOnTheScreens_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    // An index into the screens column, or -1 where that list is empty.
    QTest::addColumn<int>("primary");
    QTest::addColumn<QPoint>("expected");

    const QList<QRect> one{Primary};
    const QList<QRect> two{Primary, Second};
    QTest::newRow("fits") << QPoint(80, 80) << one << 0 << QPoint(80, 80);
    QTest::newRow("title bar at the very corner") << QPoint(0, 32) << one << 0 << QPoint(0, 32);
    QTest::newRow("title bar touching the right edge") << QPoint(1920 - 563, 500) << one << 0 << QPoint(1357, 500);
    QTest::newRow("lower part below the screen, title bar on it")
        << QPoint(300, 1080 - 27) << one << 0 << QPoint(300, 1053);
    // The title bar would end at 1358 + 563 = 1921, one past the edge, so the window moves back
    // one pixel.
    QTest::newRow("one pixel off the right edge") << QPoint(1920 - 562, 500) << one << 0 << QPoint(1357, 500);
    QTest::newRow("partly off to the left") << QPoint(-200, 300) << one << 0 << QPoint(0, 300);
    QTest::newRow("title bar under the panel") << QPoint(400, 10) << one << 0 << QPoint(400, 32);
    QTest::newRow("negative top") << QPoint(400, -30) << one << 0 << QPoint(400, 32);
    // The title bar would reach 1070 + 27 = 1097, past 1080. The move brings the whole height
    // back, to 1080 - 474 = 606, not just the title bar.
    QTest::newRow("title bar below the screen") << QPoint(400, 1070) << one << 0 << QPoint(400, 1080 - 474);
    QTest::newRow("wholly off, far right") << QPoint(5000, 80) << one << 0 << QPoint(1920 - 563, 80);
    QTest::newRow("wholly off, above and left") << QPoint(-3000, -2000) << one << 0 << QPoint(0, 32);
    QTest::newRow("on the second screen") << QPoint(2200, 300) << two << 0 << QPoint(2200, 300);
    QTest::newRow("second screen unplugged") << QPoint(2200, 300) << one << 0 << QPoint(1920 - 563, 300);
    // The title bar runs from x = 1700 to 2262 at a height both screens cover, so together they
    // hold all of it and nothing moves.
    QTest::newRow("across both screens") << QPoint(1700, 400) << two << 0 << QPoint(1700, 400);
    QTest::newRow("title bar partly in the gap above the second screen")
        << QPoint(1700, 60) << two << 0 << QPoint(1357, 60);
    // With no part of the window on a screen, the primary one takes it, here Second, at its top
    // left corner.
    QTest::newRow("off every screen, second one primary") << QPoint(-900, 80) << two << 1 << QPoint(1920, 100);
    // A frame that cannot fit keeps its top left corner on the screen, so the title bar's start
    // stays in reach.
    QTest::newRow("screen smaller than the window")
        << QPoint(900, 700) << QList<QRect>{QRect(0, 0, 400, 300)} << 0 << QPoint(0, 0);
    QTest::newRow("no screen known") << QPoint(5000, -40) << QList<QRect>{} << -1 << QPoint(5000, -40);
}

void TestPlacement::storedPositionOnTheScreens()
{
    QFETCH(QPoint, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(int, primary);
    QFETCH(QPoint, expected);

    QCOMPARE(zorvik::PlaceWindow(stored, Frame, TitleHeight, screens, primary), expected);
}

void TestPlacement::windowOpensWhereTheRuleSays_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("expected");

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("fits") << QPoint(80, 80) << QPoint(80, 80);
    // QRect::right() is the last column inside, one less than left plus width, hence the + 1. On a
    // screen 1920 wide from x = 0 this gives 1919 + 1 - 563 = 1357.
    QTest::newRow("far right") << QPoint(5000, 80) << QPoint(screen.right() + 1 - Frame.width(), 80);
    QTest::newRow("negative top") << QPoint(100, -40) << QPoint(100, screen.top());
}

// The real window, on the primary screen of this platform.
void TestPlacement::windowOpensWhereTheRuleSays()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);

    if (!zorvik::PlatformKnowsWindowPositions())
        QSKIP("under Wayland the compositor places windows: no stored position is applied");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The row at (80, 80) expects to stay put, which needs a screen reaching at least 643 across
    // and 554 down.
    QVERIFY2(screen.contains(QRect(QPoint(80, 80), Frame)), "the screen is too small for these rows");
    zorvik::TSettings settings = PlainSettings();
    settings.Left = stored.x();
    settings.Top = stored.y();
    TWindowFixture f(settings);

    QCOMPARE(f.Window.pos(), expected);
    QVERIFY(screen.contains(QRect(f.Window.pos(), Frame)));
}

ZORVIK_WINDOW_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
