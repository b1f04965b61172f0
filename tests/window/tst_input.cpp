/*
 * Sends key presses, button clicks and mouse presses to a game window and checks what they do to
 * the game behind it: the player's cell, the teleports left, the undo count, the stage and the
 * board. The functions ending in _data fill tables, and Qt Test runs the test of the same name
 * once for each row. Every run builds its own TWindowFixture, so nothing carries over from row to
 * row. The key and button tests first step down once, so that there is a move to undo, and script
 * the cell a teleport lands on. The last two tests teleport the player next to a robot and check
 * the resulting message, first as the test window recorded it, then in a real message box.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "boardpicture.h"
#include "window/boardsurface.h"
#include "scriptedrandom.h"
#include "windowtesting.h"

using namespace windowtesting;
using zorvik::TBoardSurface;
using zorvik::TDirection;
using zorvik::TZorvikGame;

namespace {

// What a key or button is expected to do. Both tables share this list, so each test fails outright
// on the effects its own table must not contain: new game and options for keys, nothing for
// buttons.
enum class TEffect { Nothing, Options, Step, Teleport, Undo, NewGame };

// Cells are numbered from 1 along rows of 49, so a step down adds 49 and a step right adds 1. The
// middle cell, column 24 and row 24 counted from 0, is 24 * 49 + 24 + 1 = 1201.
constexpr int32_t Start = windowtesting::MiddleCell;
constexpr int32_t AfterStep = 1250; // one step down from there
constexpr int32_t Landing = 1500;   // where a scripted teleport lands

// A point well within the cell: cells are 9 pixels wide, so 3 pixels in from the sprite's corner
// stays clear of the edges, where the square that picks a cell and its sprite differ by a pixel.
QPoint InsideCell(int32_t n)
{
    return TBoardSurface::NumToZahyo(n) + QPoint(3, 3);
}

// Counts the key presses that reach one widget.
class TKeyCounter : public QObject {
public:
    int FPresses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets the event travel on, so counting does not change what the widget
        // does with it.
        if (event->type() == QEvent::KeyPress) ++FPresses;
        return false;
    }
};

} // namespace

// QTest::addColumn and QFETCH work through Qt's meta-types. The macro specialises a template, so
// it has to stand at global scope, after the unnamed namespace that holds TEffect.
Q_DECLARE_METATYPE(TEffect)
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::MouseButton)

// Keys, mouse presses and buttons reaching the game, and the messages that
// end a robots' turn.
class TestInput : public QObject {
    Q_OBJECT

private slots:
    void keysRunTheirActions_data();
    void keysRunTheirActions();
    void keyGoesOnToTheFocusedControl();
    void buttonsRunTheirActions_data();
    void buttonsRunTheirActions();
    void mousePressesStepOntoNeighbours_data();
    void mousePressesStepOntoNeighbours();
    void turnOutcomeMessages_data();
    void turnOutcomeMessages();
    void messageIsAnInformationBoxWithOneOk();
};

void TestInput::keysRunTheirActions_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<TEffect>("effect");
    QTest::addColumn<TDirection>("direction");

    // Each direction has a digit and a letter. The loop below turns every entry into three rows:
    // the digit, the small letter, and the capital with Shift held. For the first entry these are
    // 7, y and Y, all stepping up-left.
    const struct {
        Qt::Key Digit;
        Qt::Key Letter;
        char Small;
        TDirection Direction;
    } pad[] = {
        {Qt::Key_7, Qt::Key_Y, 'y', zorvik::drUpLeft},
        {Qt::Key_8, Qt::Key_K, 'k', zorvik::drUp},
        {Qt::Key_9, Qt::Key_U, 'u', zorvik::drUpRight},
        {Qt::Key_4, Qt::Key_H, 'h', zorvik::drLeft},
        {Qt::Key_6, Qt::Key_L, 'l', zorvik::drRight},
        {Qt::Key_1, Qt::Key_B, 'b', zorvik::drDownLeft},
        {Qt::Key_2, Qt::Key_J, 'j', zorvik::drDown},
        {Qt::Key_3, Qt::Key_N, 'n', zorvik::drDownRight},
    };
    for (const auto& p : pad) {
        // Qt's codes for the digit keys equal the character codes of the digits, so Key_7 converts
        // straight to "7".
        const QString digit(QChar(char(p.Digit)));
        const QString small(QChar(p.Small));
        const QString capital = small.toUpper();
        QTest::addRow("%s", qPrintable(digit))
            << p.Digit << digit << Qt::KeyboardModifiers() << TEffect::Step << p.Direction;
        QTest::addRow("%s", qPrintable(small))
            << p.Letter << small << Qt::KeyboardModifiers() << TEffect::Step << p.Direction;
        QTest::addRow("%s", qPrintable(capital))
            << p.Letter << capital << Qt::KeyboardModifiers(Qt::ShiftModifier) << TEffect::Step << p.Direction;
    }
    QTest::newRow("keypad 7") << Qt::Key_7 << "7" << Qt::KeyboardModifiers(Qt::KeypadModifier) << TEffect::Step
                              << zorvik::drUpLeft;
    QTest::newRow("q") << Qt::Key_Q << "q" << Qt::KeyboardModifiers() << TEffect::Teleport << zorvik::drNone;
    QTest::newRow("Q") << Qt::Key_Q << "Q" << Qt::KeyboardModifiers(Qt::ShiftModifier) << TEffect::Teleport
                       << zorvik::drNone;
    QTest::newRow("left") << Qt::Key_Left << "" << Qt::KeyboardModifiers() << TEffect::Step << zorvik::drLeft;
    QTest::newRow("up") << Qt::Key_Up << "" << Qt::KeyboardModifiers() << TEffect::Step << zorvik::drUp;
    QTest::newRow("right") << Qt::Key_Right << "" << Qt::KeyboardModifiers() << TEffect::Step << zorvik::drRight;
    QTest::newRow("down") << Qt::Key_Down << "" << Qt::KeyboardModifiers() << TEffect::Step << zorvik::drDown;
    // Shift, Ctrl or Alt held down must not keep an arrow key from stepping.
    QTest::newRow("shift+left") << Qt::Key_Left << "" << Qt::KeyboardModifiers(Qt::ShiftModifier) << TEffect::Step
                                << zorvik::drLeft;
    QTest::newRow("ctrl+up") << Qt::Key_Up << "" << Qt::KeyboardModifiers(Qt::ControlModifier) << TEffect::Step
                             << zorvik::drUp;
    QTest::newRow("alt+right") << Qt::Key_Right << "" << Qt::KeyboardModifiers(Qt::AltModifier) << TEffect::Step
                               << zorvik::drRight;
    QTest::newRow("escape") << Qt::Key_Escape << "\x1b" << Qt::KeyboardModifiers() << TEffect::Undo << zorvik::drNone;
    QTest::newRow("5") << Qt::Key_5 << "5" << Qt::KeyboardModifiers() << TEffect::Nothing << zorvik::drNone;
    QTest::newRow("0") << Qt::Key_0 << "0" << Qt::KeyboardModifiers() << TEffect::Nothing << zorvik::drNone;
    QTest::newRow("a") << Qt::Key_A << "a" << Qt::KeyboardModifiers() << TEffect::Nothing << zorvik::drNone;
    QTest::newRow("x") << Qt::Key_X << "x" << Qt::KeyboardModifiers() << TEffect::Nothing << zorvik::drNone;
    // The keypad with NumLock off sends the keys printed under its digits.
    const struct {
        const char* Name;
        Qt::Key Key;
        TDirection Direction;
    } keypad[] = {
        {"keypad home (7)", Qt::Key_Home, zorvik::drUpLeft},
        {"keypad up (8)", Qt::Key_Up, zorvik::drUp},
        {"keypad page up (9)", Qt::Key_PageUp, zorvik::drUpRight},
        {"keypad left (4)", Qt::Key_Left, zorvik::drLeft},
        {"keypad right (6)", Qt::Key_Right, zorvik::drRight},
        {"keypad end (1)", Qt::Key_End, zorvik::drDownLeft},
        {"keypad down (2)", Qt::Key_Down, zorvik::drDown},
        {"keypad page down (3)", Qt::Key_PageDown, zorvik::drDownRight},
    };
    for (const auto& k : keypad)
        QTest::newRow(k.Name) << k.Key << "" << Qt::KeyboardModifiers(Qt::KeypadModifier) << TEffect::Step
                              << k.Direction;
    // The middle key of the keypad has no direction, with NumLock on (5) or off (Clear).
    QTest::newRow("keypad clear (5)") << Qt::Key_Clear << "" << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                      << TEffect::Nothing << zorvik::drNone;
    // The same four keys without the keypad modifier are the separate navigation keys, which must
    // not move the player. Only the modifier tells them from the diagonal keypad rows above.
    QTest::newRow("home") << Qt::Key_Home << "" << Qt::KeyboardModifiers() << TEffect::Nothing << zorvik::drNone;
    QTest::newRow("end") << Qt::Key_End << "" << Qt::KeyboardModifiers() << TEffect::Nothing << zorvik::drNone;
    QTest::newRow("page up") << Qt::Key_PageUp << "" << Qt::KeyboardModifiers() << TEffect::Nothing << zorvik::drNone;
    QTest::newRow("page down") << Qt::Key_PageDown << "" << Qt::KeyboardModifiers() << TEffect::Nothing
                               << zorvik::drNone;
}

// Every key is sent to the native window while the undo button has the
// focus, as a keyboard would deliver it.
void TestInput::keysRunTheirActions()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(TEffect, effect);
    QFETCH(TDirection, direction);

    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle());
    f.Window.StepClick(zorvik::drDown); // opens the undo gate, so the undo button can hold the focus
    auto* undo = f.Window.findChild<QPushButton*>(QStringLiteral("BtnUndo"));
    QVERIFY(FocusOn(*undo));
    TZorvikGame& game = f.Window.Game();
    // Confirms the starting point the expectations rest on: the setup step went through, and its
    // one undo entry is there to be added to or taken back.
    QCOMPARE(game.PlayerNum(), AfterStep);
    const int32_t teleports = game.Teleports();
    const QStringList board = picture::Whole(game);
    // Scripted before the key is sent, since a teleport takes its landing cell from the dice
    // during that key press. It is set for every row, whether or not the key teleports.
    f.Dice.ScriptCell(Landing);

    QTest::sendKeyEvent(QTest::Click, f.Window.windowHandle(), key, text, modifiers);

    switch (effect) {
    case TEffect::Step:
        // Counted from where the setup step ended: up-left from 1250 is 1250 - 50 = 1200. The undo
        // count is 2 because the setup step made the first entry and the key the second.
        QCOMPARE(game.PlayerNum(), zorvik::NeighbourNum(AfterStep, direction));
        QCOMPARE(game.UndoCount(), 2);
        break;
    case TEffect::Teleport:
        QCOMPARE(game.PlayerNum(), Landing);
        QCOMPARE(game.Teleports(), teleports - 1);
        break;
    case TEffect::Undo:
        // Undo takes back the setup step, so the player is in the middle again and no entry is
        // left.
        QCOMPARE(game.PlayerNum(), Start);
        QCOMPARE(game.UndoCount(), 0);
        break;
    case TEffect::NewGame:
    case TEffect::Options: QFAIL("no key starts a new game or opens a dialog");
    case TEffect::Nothing:
        // The whole board is compared, not just the player's cell, so a key that let the robots
        // move would show up too. The one undo entry left is that of the setup step.
        QCOMPARE(picture::Whole(game), board);
        QCOMPARE(game.Teleports(), teleports);
        QCOMPARE(game.UndoCount(), 1);
        break;
    }
    // None of these turns may end in a message, which would mean the player was stuck or the game
    // over.
    QVERIFY(f.Window.FMessages.isEmpty());
}

// A key that moves the player is not swallowed by the game: the focused button still gets the
// press, and exactly once.
void TestInput::keyGoesOnToTheFocusedControl()
{
    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle());
    f.Window.StepClick(zorvik::drDown);
    auto* undo = f.Window.findChild<QPushButton*>(QStringLiteral("BtnUndo"));
    QVERIFY(FocusOn(*undo));
    TKeyCounter counter;
    // The filter sits on the button itself, so it counts only presses that were passed on to it,
    // not those that merely reached the window.
    undo->installEventFilter(&counter);

    QTest::keyClick(f.Window.windowHandle(), Qt::Key_Right);

    // Right of 1250 is 1251: the game acted on the key as well as passing it on.
    QCOMPARE(f.Window.Game().PlayerNum(), AfterStep + 1);
    QCOMPARE(counter.FPresses, 1);
}

void TestInput::buttonsRunTheirActions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<TEffect>("effect");
    QTest::addColumn<TDirection>("direction");

    QTest::newRow("Y") << "BtnY" << TEffect::Step << zorvik::drUpLeft;
    QTest::newRow("K") << "BtnK" << TEffect::Step << zorvik::drUp;
    QTest::newRow("U") << "BtnU" << TEffect::Step << zorvik::drUpRight;
    QTest::newRow("H") << "BtnH" << TEffect::Step << zorvik::drLeft;
    QTest::newRow("L") << "BtnL" << TEffect::Step << zorvik::drRight;
    QTest::newRow("B") << "BtnB" << TEffect::Step << zorvik::drDownLeft;
    QTest::newRow("J") << "BtnJ" << TEffect::Step << zorvik::drDown;
    QTest::newRow("N") << "BtnN" << TEffect::Step << zorvik::drDownRight;
    QTest::newRow("teleport") << "BtnTeleport" << TEffect::Teleport << zorvik::drNone;
    QTest::newRow("undo") << "BtnUndo" << TEffect::Undo << zorvik::drNone;
    QTest::newRow("new game") << "BtnNewGame" << TEffect::NewGame << zorvik::drNone;
    QTest::newRow("scores and settings") << "BtnOption" << TEffect::Options << zorvik::drNone;
}

void TestInput::buttonsRunTheirActions()
{
    QFETCH(QString, button);
    QFETCH(TEffect, effect);
    QFETCH(TDirection, direction);

    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle());
    f.Window.StepClick(zorvik::drDown);
    TZorvikGame& game = f.Window.Game();
    // A stage other than 1 makes a new game visible, as it must go back to stage 1, while opening
    // the options must leave the 4 alone.
    game.Arrange().SetStage(4);
    const int32_t teleports = game.Teleports();
    const QStringList board = picture::Whole(game);
    f.Dice.ScriptCell(Landing);

    QTest::mouseClick(f.Window.findChild<QPushButton*>(button), Qt::LeftButton);

    switch (effect) {
    case TEffect::Step: QCOMPARE(game.PlayerNum(), zorvik::NeighbourNum(AfterStep, direction)); break;
    case TEffect::Teleport:
        QCOMPARE(game.PlayerNum(), Landing);
        QCOMPARE(game.Teleports(), teleports - 1);
        break;
    case TEffect::Undo: QCOMPARE(game.PlayerNum(), Start); break;
    case TEffect::NewGame:
        QCOMPARE(game.Stage(), 1);
        QCOMPARE(game.UndoCount(), 0);
        break;
    case TEffect::Nothing: QFAIL("every button does something");
    case TEffect::Options:
        // The test window counts the requests for the options, and neither board nor stage may
        // change through them.
        QCOMPARE(f.Window.FOptionAsks, 1);
        QCOMPARE(picture::Whole(game), board);
        QCOMPARE(game.Stage(), 4);
        break;
    }
}

void TestInput::mousePressesStepOntoNeighbours_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("expected");

    // Neighbours in cell numbers: 49 up or down, 1 left or right, and 48 or 50 for the diagonals.
    // The rows spread the three mouse buttons over the directions, since any of them steps.
    const int32_t p = Start;
    QTest::newRow("up-left, left button") << p << InsideCell(p - 50) << Qt::LeftButton << p - 50;
    QTest::newRow("up, right button") << p << InsideCell(p - 49) << Qt::RightButton << p - 49;
    QTest::newRow("up-right, middle button") << p << InsideCell(p - 48) << Qt::MiddleButton << p - 48;
    QTest::newRow("left, right button") << p << InsideCell(p - 1) << Qt::RightButton << p - 1;
    QTest::newRow("right, left button") << p << InsideCell(p + 1) << Qt::LeftButton << p + 1;
    QTest::newRow("down-left, middle button") << p << InsideCell(p + 48) << Qt::MiddleButton << p + 48;
    QTest::newRow("down, left button") << p << InsideCell(p + 49) << Qt::LeftButton << p + 49;
    QTest::newRow("down-right, right button") << p << InsideCell(p + 50) << Qt::RightButton << p + 50;
    // The square that picks a cell lies one pixel up and left of its sprite. Cell p + 1 is column
    // 25, row 24, with its sprite at (226, 217). The point (225, 216) already picks it, as 225 / 9
    // = 25 and 216 / 9 = 24.
    QTest::newRow("pick square begins left of and above the sprite")
        << p << TBoardSurface::NumToZahyo(p + 1) - QPoint(1, 1) << Qt::LeftButton << p + 1;
    // At the sprite's last column x is 226 + 8 = 234, and 234 / 9 = 26, so the cell picked is p +
    // 2. That is no neighbour, and the player stays.
    QTest::newRow("last sprite column picks the cell beyond")
        << p << TBoardSurface::NumToZahyo(p + 1) + QPoint(8, 3) << Qt::LeftButton << p;
    QTest::newRow("the player's own cell") << p << InsideCell(p) << Qt::LeftButton << p;
    QTest::newRow("two cells away") << p << InsideCell(p + 2) << Qt::LeftButton << p;
    // The 49 pick squares cover x from 0 to 440, so 441 is the first pixel beyond them.
    QTest::newRow("off the board") << p << QPoint(441, 220) << Qt::LeftButton << p;
    // The two cells are numbered 1177 and 1176, one apart like left-hand neighbours, but lie at
    // opposite edges of the board. A check on numbers alone would let the player wrap around.
    QTest::newRow("first column, last cell of the row above")
        << picture::Cell(0, 24) << InsideCell(picture::Cell(48, 23)) << Qt::LeftButton << picture::Cell(0, 24);
}

void TestInput::mousePressesStepOntoNeighbours()
{
    QFETCH(int, player);
    QFETCH(QPoint, pixel);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, expected);

    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle(player));

    QTest::mouseClick(f.Window.windowHandle(), button, {}, pixel);

    QCOMPARE(f.Window.Game().PlayerNum(), expected);
    // A press that moves nobody must not leave an undo entry either.
    QCOMPARE(f.Window.Game().UndoCount(), expected == player ? 0 : 1);
}

void TestInput::turnOutcomeMessages_data()
{
    QTest::addColumn<int>("teleports");
    QTest::addColumn<int>("landing");
    QTest::addColumn<QStringList>("messages");

    // A robot two cells right of the corner: a teleport into the corner
    // leaves the player without a safe step once that robot has stepped.
    QTest::newRow("play on") << 5 << 1000 << QStringList{};
    // One of the two teleports is spent on getting into the corner, so one is left to escape with.
    // With a single teleport, as in the next row, none is left and the game ends.
    QTest::newRow("stuck") << 2 << 1 << QStringList{QStringLiteral(" 動けなくなりました. テレポートしてください.  ")};
    QTest::newRow("game over") << 1 << 1 << QStringList{QStringLiteral("     ゲームオーバーです.       ")};
}

void TestInput::turnOutcomeMessages()
{
    QFETCH(int, teleports);
    QFETCH(int, landing);
    QFETCH(QStringList, messages);

    TWindowFixture f;
    QVERIFY(ShowAndActivate(f.Window));
    // The robot stands on cell 3 and steps to cell 2, from where it reaches all three cells open
    // to a player in the corner: 2, 50 and 51. The picture has no player, so one is put in the
    // middle.
    picture::Lay(f.Window.Game(), 1, {"..R"});
    f.Window.Game().Arrange().SetCell(Start, zorvik::stYou);
    f.Window.Game().Arrange().BeginStageHere();
    // Set last, right before the click, so that the turn starts with exactly the count the row
    // gives.
    f.Window.Game().Arrange().SetTeleports(teleports);
    f.Dice.ScriptCell(landing);

    QTest::mouseClick(f.Window.findChild<QPushButton*>(QStringLiteral("BtnTeleport")), Qt::LeftButton);

    QCOMPARE(f.Window.Game().PlayerNum(), landing);
    QStringList shown;
    for (const TTestZorvik::TMessage& message : f.Window.FMessages) {
        shown += message.Text;
        // The score on display must already be the final one when the message appears, and the
        // player already drawn on the landing cell.
        QCOMPARE(message.ScoreShown, QString::number(f.Window.Game().Score()));
        QCOMPARE(Difference(message.Board, TBoardSurface::NumToZahyo(landing), YouMap()), QString());
        // On the screen already when the message comes up, not only once it goes.
        if (!message.BoardShown.isNull()) QCOMPARE(message.BoardShown, message.Board);
    }
    QCOMPARE(shown, messages);
    // Where the player was asked for a name, the screen must have shown the finished board by
    // then. A null picture is not compared.
    for (const TTestZorvik::TNameAsk& ask : f.Window.FNameAsks) {
        if (!ask.BoardShown.isNull()) QCOMPARE(ask.BoardShown, f.Window.Surface().Image());
    }
}

void TestInput::messageIsAnInformationBoxWithOneOk()
{
    TWindowFixture f;
    // Lets the window open its real message box instead of only recording the text.
    f.Window.FRealMessages = true;
    QVERIFY(ShowAndActivate(f.Window));
    picture::Lay(f.Window.Game(), 1, {"..R"});
    f.Window.Game().Arrange().SetCell(Start, zorvik::stYou);
    f.Window.Game().Arrange().BeginStageHere();
    f.Window.Game().Arrange().SetTeleports(2);
    f.Dice.ScriptCell(1);

    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Queued before the click, because the message box blocks BtnTeleportClick until it closes.
    // The timer fires in the box's own event loop. The lambda only collects values, as a failed
    // QVERIFY or QCOMPARE in it would return from the lambda and not from the test.
    QTimer::singleShot(0, &f.Window, [&] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal) return;
        // Closes whatever modal window came up if nothing else does within 5 seconds, so a wrong
        // one cannot hang the test. With the window as context, the timer is dropped once that
        // window is destroyed.
        QTimer::singleShot(5000, modal, [modal] { modal->close(); });
        auto* box = qobject_cast<QMessageBox*>(modal.data());
        // The values then keep their defaults, and the comparisons at the end fail.
        if (!box) return;
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* button : box->buttons()) buttons += button->text();
        // Ends the box's event loop, so that BtnTeleportClick returns.
        box->button(QMessageBox::Ok)->click();
    });

    f.Window.BtnTeleportClick();

    QCOMPARE(caption, QStringLiteral("情報"));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(text, QStringLiteral(" 動けなくなりました. テレポートしてください.  "));
}

ZORVIK_WINDOW_TEST_MAIN(TestInput)
#include "tst_input.moc"
