#pragma once

#include <QList>
#include <QMargins>
#include <QString>

namespace zorvik {

// The frame the game draws itself round its windows on GNOME on Wayland,
// where the shell leaves that to each program (waylandtitlebar.cpp), drawn
// as GNOME's own programs draw theirs: a title bar with rounded top
// corners, and a soft shadow outside the window.
//
// Every length across the window is a multiple of 12 logical pixels, so
// that at each fractional scale GNOME offers (125, 133, 150, 167 and 175 %)
// every edge of the window and of its client area falls on a whole device
// pixel, and the compositor shows the board's pixels one to one.
inline constexpr int FrameUnit = 12;

// The title bar's height: that of GNOME's title bar for a window without a
// header bar of its own.
inline constexpr int TitleBarHeight = 3 * FrameUnit;

// Room for the shadow outside the window. GNOME's shadow falls a few
// pixels down and reaches out some 48 pixels; its last faint pixels above
// the window are left out.
inline constexpr QMargins ShadowMargins(4 * FrameUnit, 3 * FrameUnit, 4 * FrameUnit, 5 * FrameUnit);

// The whole frame round a window's client area: shadow and title bar.
inline constexpr QMargins FrameMargins = ShadowMargins + QMargins(0, TitleBarHeight, 0, 0);

// The radius of the window's top corners.
inline constexpr int CornerRadius = 12;

// The buttons a title bar can show.
enum class TTitleButton { Minimize, Maximize, Close };

// What a window can offer, as the shell's own title bars have it: close
// always; minimise only on a window that asks for it and is no dialog (a
// dialog stays attached to the game); maximise only where the window asks
// for it and can change its size.
struct TTitleButtons {
    bool Close = true;
    bool Minimize = false;
    bool Maximize = false;

    friend bool operator==(const TTitleButtons&, const TTitleButtons&) = default;
};

constexpr TTitleButtons TitleButtons(bool dialog, bool asksMinimize, bool asksMaximize, bool fixedSize)
{
    return {.Close = true, .Minimize = !dialog && asksMinimize, .Maximize = !dialog && asksMaximize && !fixedSize};
}

// Where the buttons go: from the outer edge inwards on each side.
struct TButtonLayout {
    QList<TTitleButton> Left;
    QList<TTitleButton> Right;

    friend bool operator==(const TButtonLayout&, const TButtonLayout&) = default;
};

// The desktop's button layout ("appmenu:minimize,maximize,close": the
// buttons before the colon on the left, the others on the right, in order;
// without a colon, all on the left)
// for a window that offers `available`. What the window cannot offer, the
// application menu, spacers and names unknown are left out; a button named
// twice stands where it is named first.
TButtonLayout ButtonLayout(const QString& setting, TTitleButtons available);

// What a click on the title bar does, as the desktop sets it for a double
// click, a middle click and a right click.
enum class TBarAction { None, ToggleMaximize, Minimize, Menu };

// The desktop's name for the action ("toggle-maximize", "minimize",
// "menu", …). One a Wayland program cannot ask for (lower the window) and
// names unknown do nothing.
TBarAction BarAction(const QString& setting);

} // namespace zorvik
