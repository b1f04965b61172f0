/*
 * Drives the game's main window from tests and checks its pixels against pictures spelled out as
 * text. The dialog overrides first record the call, then either pass it on to TZorvik or give the
 * prepared answer, depending on the two switches for real dialogs and messages. A test can arrange
 * a board through the fixture's window, capture it as a fresh render, as the screen holds it or as
 * the view paints it at a chosen ratio, and hand the image to Difference together with one of the
 * maps.
 */
#include "windowtesting.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "boardpicture.h"
#include "dialogdriver.h"
#include "window/boardsurface.h"

void TTestZorvik::ShowInformation(const QString& text)
{
    // Recorded before DuringMessage runs, so the callback already finds this message in FMessages,
    // and the images show the board before anything the callback changes.
    FMessages.append({text, findChild<QLineEdit*>(QStringLiteral("EditScore"))->text(), Surface().Image(),
        windowtesting::BoardOnScreen(*this)});
    if (DuringMessage) DuringMessage();
    if (FRealMessages) TZorvik::ShowInformation(text);
}

void TTestZorvik::ShowError(const QString& text)
{
    FErrors.append(text);
    if (FRealDialogs) TZorvik::ShowError(text);
}

bool TTestZorvik::AskName(int32_t rank, const QString& scoreText, QString* name)
{
    // FMessages.size() fixes the order between messages and this dialog: a value of 2 means that
    // two messages had come up before it.
    FNameAsks.append({rank, scoreText, FMessages.size(), windowtesting::BoardOnScreen(*this)});
    if (FRealDialogs) return TZorvik::AskName(rank, scoreText, name);
    // Without a prepared answer `name` stays untouched and the result is false, as when the dialog
    // is closed without OK.
    if (FNameAnswer) *name = *FNameAnswer;
    return FNameAnswer.has_value();
}

zorvik::TOptResult TTestZorvik::AskOptions()
{
    ++FOptionAsks;
    if (FRealDialogs) return TZorvik::AskOptions();
    return FOptionsAnswer;
}

// Dice and Store are declared before Window, so they exist when its constructor receives them and
// outlive it on destruction.
TWindowFixture::TWindowFixture(const zorvik::TSettings& settings)
    : Store(settings)
    , Window(Dice, Store)
{
    // The refresh timer would tick in real time while a test arranges its
    // board or moves the pointer, and a slow machine would see hints wiped
    // at random. Tests that care tick it by hand (Timer1Timer).
    Window.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
}

TWindowFixture::~TWindowFixture()
{
    Window.hide();
}

bool TWindowFixture::ShowInTheMiddle(int32_t player)
{
    if (!windowtesting::ShowAndActivate(Window)) return false;
    // The robot goes on cell 1, so `player` must be another cell. Both have to be in place before
    // BeginStageHere makes this position the start of the stage.
    picture::Lay(Window.Game(), 1, {"R"});
    Window.Game().Arrange().SetCell(player, zorvik::stYou);
    Window.Game().Arrange().BeginStageHere();
    return true;
}

namespace windowtesting {

namespace {

// Needs at least one row, and no row shorter than the first, which sets the width. A character
// without an entry in `colours` becomes 0, which Difference treats as black.
QImage FromMap(const QStringList& rows, const QHash<QChar, QRgb>& colours)
{
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colours.value(rows[y][x]));
    return image;
}

constexpr QRgb White = 0xFFFFFFFF;

} // namespace

zorvik::TSettings PlainSettings()
{
    zorvik::TSettings settings;
    settings.GameType = 1;
    settings.PRobot = 0;
    return settings;
}

void Arrange(zorvik::TZorvik& window, int32_t origin, const QStringList& rows)
{
    picture::Lay(window.Game(), origin, rows);
    window.Game().Arrange().BeginStageHere();
}

bool ShowAndActivate(zorvik::TZorvik& window)
{
    window.show();
    // Waiting for activation would run into the timeout on Wayland, so being exposed has to be
    // enough there.
    if (OnWayland()) return QTest::qWaitForWindowExposed(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool FocusOn(QWidget& control)
{
    control.setFocus();
    // Asks the window for its focus widget, since hasFocus() stays false while the window is
    // inactive.
    if (OnWayland()) return control.window()->focusWidget() == &control;
    return QTest::qWaitFor([&control] { return control.hasFocus(); });
}

void MovePointer(zorvik::TZorvik& window, QPoint at)
{
    QTest::mouseMove(window.windowHandle(), QPoint(window.width() - 2, window.height() - 2));
    QTest::mouseMove(window.windowHandle(), at);
}

QImage Shot(QWidget& widget)
{
    // grab() renders the widget anew, so a repaint that is still due does not show up as missing
    // here, unlike in BoardOnScreen.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage BoardOnScreen(zorvik::TZorvik& window)
{
    QWidget* board = window.findChild<QWidget*>(QStringLiteral("BoardView"));
    if (!board || !window.isVisible()) return {};
    // The capture covers the whole window's id, so the board's corner must be given in window
    // coordinates.
    const QPoint at = board->mapTo(&window, QPoint(0, 0));
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), board->width(), board->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage PaintedBoard(zorvik::TBoardView& view, qreal ratio)
{
    constexpr int side = zorvik::TBoardSurface::Side;
    // At a ratio of 1.25 the 444 board pixels give an image of 555 device pixels a side.
    const int device = qRound(side * ratio);
    QImage shot(device, device, QImage::Format_RGB32);
    // A pixel that Paint leaves out keeps this colour, which none of the maps contains, so a gap
    // shows up in a comparison.
    shot.fill(0xFF123456);
    // Set before the painter is opened, so that the painter works in window pixels; set back to 1
    // afterwards, so that the returned image is measured in device pixels.
    shot.setDevicePixelRatio(ratio);
    QPainter painter(&shot);
    view.Paint(painter, QRect(0, 0, side, side), ratio);
    painter.end();
    shot.setDevicePixelRatio(1);
    return shot;
}

QList<QWidget*> TextControls(QWidget& window)
{
    QList<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // A dialog owned by the window is a window of its own.
        if (child->window() != &window || !child->isVisibleTo(&window)) continue;
        if (child->property("text").toString().isEmpty()) continue;
        if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child))
            controls += child;
    }
    return controls;
}

QImage RobotMap()
{
    return FromMap({".........", "...mmm...", "...mkm...", ".k.mkm.k.", ".kkkkkkk.", "..ykkky..", "..ykkky..",
                       "..kyyyk..", ".k.....k."},
        {{'.', White}, {'m', 0xFFFF00FF}, {'k', 0xFF000000}, {'y', 0xFFFFFF00}});
}

QImage JunkHeapMap()
{
    return FromMap({".........", "...r.r...", "..r.r.r..", ".r.rrr.r.", "..rr.rr..", ".r.rrr.r.", "..r.r.r..",
                       "...r.r...", "........."},
        {{'.', White}, {'r', 0xFFFF0000}});
}

QImage YouMap()
{
    return FromMap({".........", "....bb...", "...bttb..", "..bggggb.", ".btgyygtb", ".btgyygtb", "..bggggb.",
                       "...bttb..", "....bb..."},
        {{'.', White}, {'b', 0xFF0000FF}, {'t', 0xFF008080}, {'g', 0xFF00FF00}, {'y', 0xFFFFFF00}});
}

QImage ProbotMap()
{
    return FromMap({".........", "...ggg...", ".b.gag.b.", ".bygagyb.", ".aaaaaaa.", "..yaray..", "..yaaay..",
                       "..ayyya..", ".b.....b."},
        {{'.', White}, {'g', 0xFF00FF00}, {'b', 0xFF0000FF}, {'a', 0xFF0080FF}, {'y', 0xFFFFFF00}, {'r', 0xFFFF0000}});
}

QImage FrameMap()
{
    // Ten pixels a side, one more than a cell, so a frame drawn on one cell reaches the first
    // sprite row and column of the cells below and to the right.
    QStringList rows(10, QStringLiteral("l........l"));
    rows.first() = rows.last() = QStringLiteral("llllllllll");
    return FromMap(rows, {{'.', White}, {'l', 0xFF8080FF}});
}

QImage ArrowMap()
{
    // The dots stand for grey here, not for White as in the other maps.
    return FromMap({"kk..........k..........kk", "kkkk.......kkk.......kkkk", ".kkkkk.....kkk.....kkkkk.",
                       ".kkk......kkkkk......kkk.", "..k.k.....k.k.k.....k.k..", "..k..k......k......k..k..",
                       "......k.....k.....k......", ".......k....k....k.......", "........k...k...k........",
                       ".........k..k..k.........", "...kk.....kbbbk.....kk...", ".kkk......bbbbb......kkk.",
                       "kkkkkkkkkkbbbbbkkkkkkkkkk", ".kkk......bbbbb......kkk.", "...kk.....kbbbk.....kk...",
                       ".........k..k..k.........", "........k...k...k........", ".......k....k....k.......",
                       "......k.....k.....k......", "..k..k......k......k..k..", "..k.k.....k.k.k.....k.k..",
                       ".kkk......kkkkk......kkk.", ".kkkkk.....kkk.....kkkkk.", "kkkk.......kkk.......kkkk",
                       "kk..........k..........kk"},
        {{'.', 0xFFC0C0C0}, {'k', 0xFF000000}, {'b', 0xFF0000FF}});
}

// Stops at the first mismatch, going through the picture row by row. An empty picture has nothing
// to compare and counts as a match, and `shot` must be large enough to hold the scaled picture at
// `at`.
QString Difference(const QImage& shot, QPoint at, const QImage& picture, int scale)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    // With `at` (10, 20) and scale 2, picture pixel (3, 4) covers device pixels
                    // (26, 48) to (27, 49).
                    const QPoint device((at.x() + x) * scale + dx, (at.y() + y) * scale + dy);
                    // The top byte of an RGB32 pixel carries no colour, so both sides are made
                    // opaque and only red, green and blue count.
                    const QRgb got = shot.pixel(device) | 0xFF000000;
                    const QRgb want = picture.pixel(x, y) | 0xFF000000;
                    if (got != want)
                        return QStringLiteral("picture pixel (%1, %2) at device pixel (%3, %4): %5 instead of %6")
                            .arg(x)
                            .arg(y)
                            .arg(device.x())
                            .arg(device.y())
                            .arg(got, 8, 16, QLatin1Char('0'))
                            .arg(want, 8, 16, QLatin1Char('0'));
                }
            }
        }
    }
    return {};
}

} // namespace windowtesting
