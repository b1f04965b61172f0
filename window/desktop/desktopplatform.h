#pragma once

#include <QByteArray>
#include <QSize>

namespace zorvik {

// What decides the platform Qt runs the game on: the player's choice, the
// session the game starts in, and which displays it can reach.
struct TDesktopSession {
    QByteArray ChosenPlatform;   // QT_QPA_PLATFORM
    QByteArray PlatformArgument; // NAME of the last "-platform NAME" on the command line
    QByteArray SessionType;      // XDG_SESSION_TYPE
    QByteArray Desktops;         // XDG_CURRENT_DESKTOP
    bool XDisplay = false;       // DISPLAY names an X display
    bool WaylandDisplay = false; // a Wayland compositor's socket is there
    // The game has a title bar of its own for Qt's Wayland platform
    // (titlebar.h; built with Qt 6.8 or later and its private headers).
    bool GameTitleBar = false;
    // The title bar the player chose for Qt's Wayland platform
    // (QT_WAYLAND_DECORATION), and whether they asked for none
    // (QT_WAYLAND_DISABLE_WINDOWDECORATION=1).
    QByteArray ChosenDecoration;
    bool DecorationsDisabled = false;
    // Some monitor of the compositor shows its pixels at a fractional
    // scale that Wayland gives programs exactly (125 %, 150 %, 175 %), and
    // none at one it cannot (see MonitorScale). Asked only where it decides
    // the platform: GNOME on Wayland, with the game's title bar, no
    // platform chosen.
    bool FractionalMonitor = false;

    // This process's session; Qt takes "-platform NAME" with one dash or two.
    static TDesktopSession Current(int argc, char* argv[]);
};

// Where the game's windows go on GNOME on Wayland, unless the player chose
// a platform (QT_QPA_PLATFORM, or -platform on the command line).
//
// At whole scales through the session's Xwayland, as on X11. Mutter then
// knows each dialog as a modal child of the main window (it centres it over
// the game, keeps it attached there with the keyboard) and draws title bars
// with only the buttons each window can use, and the window opens where it
// was closed, which no Wayland program can ask for.
//
// On a monitor at a fractional scale, Mutter gives X programs the next
// whole scale and shrinks their windows, so everything there is resampled
// and soft. With the game's own title bar (Qt 6.8 or later) the game then
// runs on Qt's Wayland platform, Xwayland only where that cannot start: the
// compositor takes its pixels one to one, and Qt 6.8 marks dialogs as
// Mutter's own do (xdg-dialog-v1).
//
// The game's title bar is the one Qt's Wayland platform draws on GNOME
// whenever the player has chosen neither another (QT_WAYLAND_DECORATION)
// nor none (QT_WAYLAND_DISABLE_WINDOWDECORATION). With another, the game
// keeps to Xwayland at fractional scales too: Qt's other title bars cut the
// board's last row there, and Mutter's frame round a soft board is the
// better of the two. With none, nothing is cut, and the game runs on
// Wayland at a fractional scale, crisp and without a frame, as asked.
struct TPlatformChoice {
    QByteArray Platform;   // for QT_QPA_PLATFORM; empty: as it is
    QByteArray Decoration; // for QT_WAYLAND_DECORATION; empty: as it is
};
TPlatformChoice ChoosePlatform(const TDesktopSession& session);

// Sets that choice for this process. Must run before the application
// object exists.
void ApplyPlatformChoice(int argc, char* argv[]);

// How a monitor of that mode (device pixels) and logical size is scaled;
// either may be turned a quarter. A Wayland program learns its scale in
// 120ths (wp_fractional_scale_v1): at a fraction not made of 120ths, as
// Mutter's 1.502347 ("150 %" of a 2560 × 1600 panel), it draws at the
// nearest 120th and the compositor stretches the picture by a fraction of a
// pixel, blurring it more than Xwayland's shrinking does (measured on
// GNOME 48: 732 colours on the board against 575).
enum class TMonitorScale { Whole, Fraction, InexactFraction };
TMonitorScale MonitorScale(QSize mode, QSize logical);

// The platform Qt is going to start the game on, as Qt picks it: the
// -platform argument, else QT_QPA_PLATFORM, else Qt's default
// (`qtDefault`) put after the session's own kind (XDG_SESSION_TYPE x11 or
// wayland); of such a list ("xcb;wayland") the first that can start: X11's
// only with an X display, Wayland's only with a compositor's socket. Its
// name without arguments ("offscreen" of "offscreen:configfile=…").
QByteArray PlatformQtStarts(const TDesktopSession& session, const QByteArray& qtDefault);

} // namespace zorvik
