/*
 * Lays out a robot, junk heap, probot and player in the board's top left corner, then compares the
 * grabbed window with their pictures, the outline and the arrow, each enlarged twofold.
 */
#include <QTest>

#include "boardpicture.h"
#include "scriptedrandom.h"
#include "windowtesting.h"

using namespace windowtesting;

// Run with a scale factor of 2: every pixel of the board becomes a crisp
// 2 × 2 block and the layout doubles with it.
class TestHiDpi : public QObject {
    Q_OBJECT

private slots:
    void spritesStayCrispAtScaleTwo();
};

void TestHiDpi::spritesStayCrispAtScaleTwo()
{
    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));
    // The doubled sizes below hold only if the factor of 2 is in force.
    QCOMPARE(f.Window.devicePixelRatio(), 2.0);
    picture::Lay(f.Window.Game(), 1, {"R#", "AY"});
    f.Window.Game().Arrange().BeginStageHere();

    const QImage shot = Shot(f.Window);

    QCOMPARE(shot.size(), QSize(2 * 557, 2 * 444));
    QImage outline(444, 1, QImage::Format_RGB32);
    outline.fill(Qt::black);
    QCOMPARE(Difference(shot, {0, 0}, outline, 2), QString());
    QCOMPARE(Difference(shot, {0, 443}, outline, 2), QString());
    // Positions are unscaled: cells lie 9 pixels apart behind a 1 pixel outline, so column 1
    // starts at 10, device pixel 20.
    QCOMPARE(Difference(shot, {1, 1}, RobotMap(), 2), QString());
    QCOMPARE(Difference(shot, {10, 1}, JunkHeapMap(), 2), QString());
    QCOMPARE(Difference(shot, {1, 10}, ProbotMap(), 2), QString());
    QCOMPARE(Difference(shot, {10, 10}, YouMap(), 2), QString());
    QCOMPARE(Difference(shot, {444 + 44, 146}, ArrowMap(), 2), QString());
}

ZORVIK_WINDOW_TEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
