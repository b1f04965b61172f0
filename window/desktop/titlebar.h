#pragma once

#include <QMargins>

namespace zorvik {

// The title bar the game draws itself for its windows on GNOME on Wayland,
// where the shell leaves that to each program (waylandtitlebar.cpp). It is
// a strip across the top, without borders or shadows, and its height is a
// multiple of 4 logical pixels: at 125, 150 and 175 % every edge of the
// window then falls on a whole device pixel, so the compositor shows the
// window's pixels one to one.
inline constexpr int TitleBarHeight = 36;

// The frame round a window's client area.
inline constexpr QMargins TitleBarMargins(0, TitleBarHeight, 0, 0);

// The buttons of a window's title bar, as the shell's own title bars offer
// them: close always; minimise only on a window that asks for it and is no
// dialog (a dialog stays attached to the game); maximise only where the
// window asks for it and can change its size.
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

} // namespace zorvik
