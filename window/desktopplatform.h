#pragma once

namespace zorvik {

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

// Whether that applies: the platform the player chose (empty when none),
// the command line, and the session's XDG_SESSION_TYPE,
// XDG_CURRENT_DESKTOP and DISPLAY.
bool ShouldPreferXWayland(const char* chosenPlatform, int argc, char* argv[], const char* sessionType,
    const char* desktops, const char* display);

} // namespace zorvik
