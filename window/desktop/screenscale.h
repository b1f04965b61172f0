#pragma once

#include <QByteArray>
#include <Qt>

namespace zorvik {

// The board and its pictures are drawn pixel for pixel, so they stay even
// only where every window pixel becomes a whole number of screen pixels: at
// a scale of 1.5 a 9-pixel sprite would cover 13.5 screen pixels, and cells
// side by side would come out 13 and 14 pixels wide. So the game rounds the
// scale to a whole number, halves up (1.25 → 1, 1.5 and 1.75 → 2), as Qt's
// "Round" policy does for the scale the screen reports. Qt 6.4 applies that
// policy only to the screen's own scale (Xft.dpi on X11, the DPI the
// platform reports); the scales a session sets in QT_SCREEN_SCALE_FACTORS
// or QT_SCALE_FACTOR it takes as they are, so the game rounds those itself.
//
// On Qt's Wayland platform the compositor gives each window a scale of its
// own, and Qt (6.5 and later) draws at that very scale only under the
// "PassThrough" policy; under "Round" it draws at the next whole scale and
// the compositor shrinks the picture, which blurs the board. There the game
// lets the compositor's scale through and the board draws itself in whole
// device pixels (boardview.h). Qt 6.4 has whole scales only on Wayland, and
// is the same under either policy.
//
// A player who names a policy in QT_SCALE_FACTOR_ROUNDING_POLICY keeps it:
// the game then leaves every scale to Qt. Must run before the application
// object exists; the command line is the one the application object gets.
void RoundScaleToWholePixels(int argc = 0, char* argv[] = nullptr);

// The policy the game takes for the platform Qt is going to start the game
// on (PlatformQtStarts, desktopplatform.h): PassThrough on Wayland, Round
// elsewhere.
Qt::HighDpiScaleFactorRoundingPolicy GameRoundingPolicy(const QByteArray& platform);

// A scale setting as QT_SCALE_FACTOR ("1.5") or QT_SCREEN_SCALE_FACTORS
// ("1.5;1.25", "eDP-1=1.5;HDMI-1=1") holds it, each factor rounded as above
// and never below 1. A part that holds no number is left as it is.
QByteArray RoundedScaleFactors(const QByteArray& setting);

} // namespace zorvik
