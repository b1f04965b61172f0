/*
 * Checks a freshly made main window through what a user or a screen reader would meet: sizes,
 * control geometry, counter texts, fonts, spoken names, tab order and closing. Each test builds
 * its own window and finds controls by object name, so renaming a control in the window breaks the
 * rows here. Qt Test runs a slot ending in _data first and then calls its namesake once per row,
 * which fetches the columns by name. The last tests close the window, by button, close box or
 * signal, and check that its timer stops and that later keys change nothing in the game.
 */
#include <QAccessible>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>

#include "boardpicture.h"
#include "resources/gameresources.h"
#include "scriptedrandom.h"
#include "window/desktop/signalcloser.h"
#include "window/desktop/windowplacement.h"
#include "windowtesting.h"

using namespace windowtesting;

// The window as it starts: layout, counters, fonts, names for screen
// readers, and the ways it closes.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void startsLaidOutAsDesigned();
    void controlsInPlace_data();
    void controlsInPlace();
    void firstGameShowsItsCounters_data();
    void firstGameShowsItsCounters();
    void everyTextInOneGothicFace();
    void japaneseFaceFound();
    void countersSayWhichCounterTheyAre_data();
    void countersSayWhichCounterTheyAre();
    void onlyUndoIsInTheTabOrder();
    void everyWayOfClosingRunsTheClose_data();
    void everyWayOfClosingRunsTheClose();
    void closedWindowTakesNoMoreTurns_data();
    void closedWindowTakesNoMoreTurns();
};

void TestMainWindow::startsLaidOutAsDesigned()
{
    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));

    QCOMPARE(f.Window.windowTitle(), QStringLiteral("Zorvik 2"));
    QCOMPARE(f.Window.size(), QSize(557, 444));
    // Equal minimum and maximum sizes mean the user cannot resize the window, so the fixed
    // rectangles checked in controlsInPlace hold for as long as it is open.
    QCOMPARE(f.Window.minimumSize(), f.Window.maximumSize());
    // Under Wayland the compositor places the f.Window, and the position read
    // back means nothing.
    if (zorvik::PlatformKnowsWindowPositions()) QCOMPARE(f.Window.pos(), QPoint(80, 80));
    QVERIFY(!(f.Window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.Window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(f.Window.windowFlags() & Qt::WindowSystemMenuHint);
    QCOMPARE(f.Window.palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(!f.Window.windowIcon().isNull());

    // The refresh timer runs from the window's creation (the fixture above
    // stops its own window's).
    TScriptedRandom dice;
    // The random source and the settings are declared before the window that is given them, so
    // they are destroyed after it.
    zorvik::TSettingsInMemory store(PlainSettings());
    TTestZorvik fresh(dice, store);
    auto* timer = fresh.findChild<QTimer*>(QStringLiteral("Timer1"));
    // The null test comes first because a failed QVERIFY leaves the function, which keeps the
    // interval check below from going through a null pointer.
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 500);
}

// QWidget::geometry() is relative to the control's parent, so a rectangle here is a place in the
// window only for the window's direct children. The board and the panel fill the width between
// them: 444 + 113 = 557, the window width checked in startsLaidOutAsDesigned.
void TestMainWindow::controlsInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("board") << "BoardView" << QRect(0, 0, 444, 444);
    QTest::newRow("panel") << "Panel1" << QRect(444, 0, 113, 443);
    QTest::newRow("legend") << "Panel2" << QRect(6, 5, 100, 63);
    QTest::newRow("robot picture") << "ImageRobot" << QRect(10, 5, 9, 9);
    QTest::newRow("junk-heap picture") << "ImageJunkHeap" << QRect(10, 18, 9, 9);
    QTest::newRow("player picture") << "ImageYou" << QRect(10, 31, 9, 9);
    QTest::newRow("ally picture") << "ImageProbot" << QRect(10, 44, 9, 9);
    QTest::newRow("teleport") << "BtnTeleport" << QRect(8, 80, 70, 25);
    QTest::newRow("teleports left") << "EditTeleport" << QRect(82, 81, 23, 20);
    // The eight direction buttons and the picture in their middle form a grid of 25-pixel squares
    // set 32 apart, with columns at 12, 44 and 76 and rows at 114, 146 and 178. Moving one means
    // moving its whole row or column to keep the 7-pixel gaps.
    QTest::newRow("Y") << "BtnY" << QRect(12, 114, 25, 25);
    QTest::newRow("K") << "BtnK" << QRect(44, 114, 25, 25);
    QTest::newRow("U") << "BtnU" << QRect(76, 114, 25, 25);
    QTest::newRow("H") << "BtnH" << QRect(12, 146, 25, 25);
    QTest::newRow("direction picture") << "ImageArrow" << QRect(44, 146, 25, 25);
    QTest::newRow("L") << "BtnL" << QRect(76, 146, 25, 25);
    QTest::newRow("B") << "BtnB" << QRect(12, 178, 25, 25);
    QTest::newRow("J") << "BtnJ" << QRect(44, 178, 25, 25);
    QTest::newRow("N") << "BtnN" << QRect(76, 178, 25, 25);
    // The three counters stand 24 pixels apart and are 20 high, which leaves 4 pixels between
    // them.
    QTest::newRow("stage") << "EditStage" << QRect(48, 213, 57, 20);
    QTest::newRow("score") << "EditScore" << QRect(48, 237, 57, 20);
    QTest::newRow("robots") << "EditRest" << QRect(48, 261, 57, 20);
    QTest::newRow("undo") << "BtnUndo" << QRect(13, 288, 88, 25);
    QTest::newRow("new game") << "BtnNewGame" << QRect(13, 328, 88, 25);
    QTest::newRow("scores and settings") << "BtnOption" << QRect(13, 368, 88, 25);
    QTest::newRow("quit") << "BtnQuit" << QRect(13, 407, 88, 25);
}

void TestMainWindow::controlsInPlace()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    TWindowFixture f;
    auto* control = f.Window.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // isVisibleTo() tells whether the control would show if the window did, so the window need not
    // be on screen here; isVisible() would also depend on the window itself being shown.
    QVERIFY(control->isVisibleTo(&f.Window));
}

void TestMainWindow::firstGameShowsItsCounters_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<QString>("teleports");

    QTest::newRow("game type 2") << 2 << "20";
    QTest::newRow("game type 1") << 1 << "30";
    // A game type that is neither 1 nor 2, as a damaged settings store could hold, must start with
    // the same 30 teleports as type 1.
    QTest::newRow("unknown game type") << 7 << "30";
}

void TestMainWindow::firstGameShowsItsCounters()
{
    QFETCH(int, gameType);
    QFETCH(QString, teleports);

    zorvik::TSettings settings;
    settings.GameType = gameType;
    TWindowFixture f(settings);

    int robots = 0;
    // Cells are numbered from 1 up to and including CellCount. The robots are counted on the board
    // itself, each match adding 1, so the counter is compared with what was really dealt.
    for (int32_t n = 1; n <= zorvik::CellCount; ++n) robots += f.Window.Game().Cell(n) == zorvik::stRobot;
    // Without this an empty board and a counter showing 0 would agree and the test would pass.
    QVERIFY(robots > 0);
    QCOMPARE(f.Window.findChild<QLineEdit*>(QStringLiteral("EditStage"))->text(), QStringLiteral("1"));
    QCOMPARE(f.Window.findChild<QLineEdit*>(QStringLiteral("EditTeleport"))->text(), teleports);
    QCOMPARE(f.Window.findChild<QLineEdit*>(QStringLiteral("EditScore"))->text(), QStringLiteral("0"));
    QCOMPARE(f.Window.findChild<QLineEdit*>(QStringLiteral("EditRest"))->text(), QString::number(robots));
    // No turn has been played yet, so there is nothing to take back.
    QVERIFY(!f.Window.findChild<QPushButton*>(QStringLiteral("BtnUndo"))->isEnabled());
}

void TestMainWindow::everyTextInOneGothicFace()
{
    TWindowFixture f;

    for (const char* name : {"Label4", "Label3", "BtnNewGame", "EditScore"}) {
        // QFontInfo describes the font the system really chose, while QFont only holds the one
        // asked for, so a silent fallback to another face fails here.
        const QFontInfo face(f.Window.findChild<QWidget*>(QLatin1String(name))->font());
        QCOMPARE(face.family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(face.pixelSize(), 12);
    }
}

// With the game's fonts installed the game finds a face for its texts, and
// so has nothing to say about fonts at start.
void TestMainWindow::japaneseFaceFound()
{
    QVERIFY(zorvik::CanShowJapanese());
}

void TestMainWindow::countersSayWhichCounterTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("stage") << "EditStage" << QStringLiteral("ステージ");
    QTest::newRow("teleports") << "EditTeleport" << QStringLiteral("テレポートの残り回数");
    QTest::newRow("score") << "EditScore" << QStringLiteral("スコア");
    QTest::newRow("robots") << "EditRest" << QStringLiteral("残りのロボット数");
    QTest::newRow("up-left") << "BtnY" << QStringLiteral("左上へ");
    QTest::newRow("board") << "BoardView" << QStringLiteral("盤面");
}

void TestMainWindow::countersSayWhichCounterTheyAre()
{
    QFETCH(QString, name);
    QFETCH(QString, spoken);

    TWindowFixture f;
    // This is the interface assistive technology reads. The counters are bare number fields, so
    // without a name a screen reader could say the number but not what it counts.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(f.Window.findChild<QWidget*>(name));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), spoken);
}

void TestMainWindow::onlyUndoIsInTheTabOrder()
{
    TWindowFixture f;

    QStringList tabbable;
    // findChildren() goes through the whole tree of descendants, not just direct children. The
    // test on the TabFocus bit also catches StrongFocus and WheelFocus, which include it, and a
    // control without a name would add an empty string and fail the comparison too.
    for (QWidget* control : f.Window.findChildren<QWidget*>())
        if (control->focusPolicy() & Qt::TabFocus) tabbable += control->objectName();
    QCOMPARE(tabbable, QStringList{QStringLiteral("BtnUndo")});
}

void TestMainWindow::everyWayOfClosingRunsTheClose_data()
{
    QTest::addColumn<int>("signal"); // 0: the quit button, -1: the title bar's close box

    // Real signal numbers are positive, so 0 and -1 are free to stand for the two ways that raise
    // no signal.
    QTest::newRow("quit button") << 0;
    QTest::newRow("close box") << -1;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestMainWindow::everyWayOfClosingRunsTheClose()
{
    QFETCH(int, signal);

    TWindowFixture f;
    // The closer has to exist before a signal is raised: by default each of the three signals
    // would end the test process instead of closing the window.
    zorvik::TSignalCloser closer(f.Window);
    QVERIFY(ShowAndActivate(f.Window));
    auto* timer = f.Window.findChild<QTimer*>(QStringLiteral("Timer1"));
    timer->start(); // as the window runs it; the close must stop it

    if (signal == 0)
        QTest::mouseClick(f.Window.findChild<QPushButton*>(QStringLiteral("BtnQuit")), Qt::LeftButton);
    else if (signal < 0)
        f.Window.close();
    else
        QCOMPARE(std::raise(signal), 0);

    // The close may come only once the event loop runs, as with a signal, so this keeps processing
    // events until the window is hidden or the wait times out.
    QTRY_VERIFY(!f.Window.isVisible());
    QVERIFY(!timer->isActive());
}

void TestMainWindow::closedWindowTakesNoMoreTurns_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("teleport") << int(Qt::Key_Q) << QStringLiteral("q");
    QTest::newRow("step") << int(Qt::Key_6) << QStringLiteral("6");
    // The arrow key comes without text, as arrow keys do, so this row reaches the window by key
    // code alone, while the other two carry a character as well.
    QTest::newRow("arrow") << int(Qt::Key_Right) << QString();
}

// Keys that come after the close (still on their way as the window hides)
// move nothing: no turn, so no message that would wait for a person.
void TestMainWindow::closedWindowTakesNoMoreTurns()
{
    QFETCH(int, key);
    QFETCH(QString, text);

    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle());
    // Taken while the window is still shown, because the key press is sent to this QWindow after
    // the close.
    QWindow* window = f.Window.windowHandle();
    f.Window.close();
    QVERIFY(!f.Window.isVisible());
    // Read after the close, so that the comparison below covers the key press alone.
    const int32_t player = f.Window.Game().PlayerNum();
    const int32_t teleports = f.Window.Game().Teleports();

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent() delivers at once and straight to the hidden window, which the window system
    // would no longer give keys to. The press has been handled when it returns, so the checks can
    // follow without waiting.
    QCoreApplication::sendEvent(window, &press);
    QCOMPARE(f.Window.Game().PlayerNum(), player);
    QCOMPARE(f.Window.Game().Teleports(), teleports);
    // A message box opened by the key would block the run until someone answered it.
    QVERIFY(!QApplication::activeModalWidget());
}

ZORVIK_WINDOW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
