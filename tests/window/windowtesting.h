#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <QApplication>
#include <QTest>

#include "window/boardview.h"
#include "window/gamesession.h"
#include "scriptedrandom.h"
#include "window/desktop/screenscale.h"
#include "settingsinmemory.h"
#include "testmain.h"
#include "window/tzorvik.h"

// The main window with its message boxes answered by the test: each message
// is recorded together with what the window showed at that moment.
class TTestZorvik : public zorvik::TZorvik {
public:
    using zorvik::TZorvik::TZorvik;

    struct TMessage {
        QString Text;
        QString ScoreShown; // the score field's text while the message was up
        QImage Board;       // the board's surface while the message was up
        QImage BoardShown;  // the board as the window system had it then (BoardOnScreen)
    };
    QList<TMessage> FMessages;
    QStringList FErrors;
    // Runs while a message is up, as a person or a signal might.
    std::function<void()> DuringMessage;
    // Lets the real dialogs and error messages come up instead of the
    // scripted answers.
    bool FRealDialogs = false;
    // Lets the real information messages come up as well.
    bool FRealMessages = false;

    // The name-entry dialog, answered with FNameAnswer (none: closed without OK).
    struct TNameAsk {
        int32_t Rank;
        QString ScoreText;
        qsizetype MessagesBefore; // messages shown before the dialog came up
        QImage BoardShown;        // the board as the window system had it then (BoardOnScreen)
    };
    QList<TNameAsk> FNameAsks;
    std::optional<QString> FNameAnswer;

    // The scores-and-settings dialog, answered with FOptionsAnswer.
    int FOptionAsks = 0;
    zorvik::TOptResult FOptionsAnswer{false, 0};

protected:
    void ShowInformation(const QString& text) override;
    void ShowError(const QString& text) override;
    bool AskName(int32_t rank, const QString& scoreText, QString* name) override;
    zorvik::TOptResult AskOptions() override;
};

namespace windowtesting {

// Settings for arranged positions: robots head for the player's current cell
// and no ally wanders about drawing from the dice.
zorvik::TSettings PlainSettings();

// The middle of the board, where most tests put the player.
inline constexpr int32_t MiddleCell = 1201;

} // namespace windowtesting

// What most window tests start from: scripted dice, the settings kept in
// memory (PlainSettings() unless given), and the test window over both, its
// refresh timer stopped.
struct TWindowFixture {
    explicit TWindowFixture(const zorvik::TSettings& settings = windowtesting::PlainSettings());
    // Hides the window before it goes: a window destroyed while shown skips
    // the wait its hide has (zorvik::AwaitShownFrame).
    ~TWindowFixture();

    // Shows the window and waits until it is active, then puts the player on
    // `player` and one robot far off in the corner, so that no action clears
    // the stage or leaves the player stuck. False when the window never
    // became active.
    bool ShowInTheMiddle(int32_t player = windowtesting::MiddleCell);

    TScriptedRandom Dice;
    zorvik::TSettingsInMemory Store;
    TTestZorvik Window;
};

// The entry of a window test: the application set up as the game sets it up.
#define ZORVIK_WINDOW_TEST_MAIN(TestObject)                                                                            \
    ZORVIK_TEST_MAIN_AROUND(TestObject, zorvik::RoundScaleToWholePixels(), zorvik::SetUpApplication())

namespace windowtesting {

// Lays a text picture (see boardpicture.h) onto a cleared board and makes it
// the start of a stage, which redraws the board and the counters.
void Arrange(zorvik::TZorvik& window, int32_t origin, const QStringList& rows);

// Shows the window and waits until it is on screen and has the focus; under
// Wayland, where only the compositor activates windows, until it is on
// screen.
bool ShowAndActivate(zorvik::TZorvik& window);

// Gives `control` the keyboard focus within its window and waits until it
// has it. Under Wayland a window without the compositor's keyboard focus is
// never active, so no control has the application's focus: there the
// control becomes the window's focus widget, which is where the window
// delivers the keys it gets.
bool FocusOn(QWidget& control);

// Moves the pointer to `at` in the window. Qt drops a movement to where the
// pointer already is, so it first goes to a corner of the panel, away from
// the board.
void MovePointer(zorvik::TZorvik& window, QPoint at);

// The window as it looks now, one image pixel per device pixel.
QImage Shot(QWidget& widget);

// The board as the screen shows it: what the window system was last given,
// not a fresh render, so a repaint still to come or whose region falls
// short shows here. Null where the platform cannot capture a window.
QImage BoardOnScreen(zorvik::TZorvik& window);

// The board as `view` paints its whole surface at the scale `ratio`, one
// image pixel per device pixel.
QImage PaintedBoard(zorvik::TBoardView& view, qreal ratio);

// The controls of `window` that show a text: its labels, buttons and text
// fields that are shown and hold one.
QList<QWidget*> TextControls(QWidget& window);

// The pictures as drawn in the maps of the game's design, one character per
// pixel, independent of the resource files they are checked against.
QImage RobotMap();
QImage JunkHeapMap();
QImage YouMap();
QImage ProbotMap();
QImage FrameMap();
QImage ArrowMap();

// Where `shot` differs from `picture` placed at `at` (in window pixels, each
// `scale` × `scale` device pixels); empty when every pixel matches.
QString Difference(const QImage& shot, QPoint at, const QImage& picture, int scale = 1);

} // namespace windowtesting
