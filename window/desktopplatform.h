#pragma once

#include <QByteArray>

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

    // This process's session; Qt takes "-platform NAME" with one dash or two.
    static TDesktopSession Current(int argc, char* argv[]);
};

// On GNOME on Wayland the game runs through the session's Xwayland, as on
// X11, unless the player chose a platform (QT_QPA_PLATFORM, or -platform on
// the command line). Qt's own Wayland platform cannot keep the game's
// dialogs right there: Qt 6.4 does not mark a dialog modal in a way Mutter
// understands, so GNOME places it beside the game as an ordinary window,
// lets it be minimised out of reach and gives the keyboard to the blocked
// main window when that is clicked; and the title bar Qt draws itself
// offers minimise and maximise on every window whatever its flags say.
// Through Xwayland, Mutter knows each dialog as a modal child of the main
// window: it centres it over the game, keeps it attached there with the
// keyboard, and draws the title bars with only the buttons each window can
// use. Should Xwayland not answer, Qt falls back to Wayland. Must run before
// the application object exists.
void PreferXWaylandOnGnome(int argc, char* argv[]);

// Whether that applies to `session`.
bool ShouldPreferXWayland(const TDesktopSession& session);

// The platform Qt is going to start the game on, as Qt picks it: the
// -platform argument, else QT_QPA_PLATFORM, else Qt's default
// (`qtDefault`) put after the session's own kind (XDG_SESSION_TYPE x11 or
// wayland); of such a list ("xcb;wayland") the first that can start: X11's
// only with an X display, Wayland's only with a compositor's socket. Its
// name without arguments ("offscreen" of "offscreen:configfile=…").
QByteArray PlatformQtStarts(const TDesktopSession& session, const QByteArray& qtDefault);

} // namespace zorvik
