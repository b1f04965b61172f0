#pragma once

#include <QObject>
#include <QPalette>

#include <cstdint>

class QWidget;

namespace zorvik {

class TDesktopSettings;

// Whether the player chose how Qt programs look: a platform theme
// (QT_QPA_PLATFORMTHEME, qt6ct for one) or a style (QT_STYLE_OVERRIDE, or
// -style on the command line). Reads the command line as main() gets it,
// before QApplication takes -style out of it.
bool PlayerChoseLook(int argc, char* argv[]);

// The colours of GNOME's own dark programs (libadwaita's dark style) in
// Qt's roles: what the game wears on a dark desktop whose platform gives Qt
// only light colours.
QPalette DarkDesktopPalette();

// Whether a palette is a dark one: light text on a dark window.
bool IsDarkPalette(const QPalette& palette);

// Dresses the whole application in DarkDesktopPalette() while the desktop's
// look is dark, and gives it back the platform's palette when the desktop
// turns light. Where the platform's palette is dark already (a platform
// theme that follows the desktop, Qt 6.5's own colour scheme), it is left
// as it is. The game's windows take what they need from the application's
// palette (dialogs/dialoglook.h), so their panels and dialogs follow, and the
// board and the legend keep their white.
class TDarkPalette : public QObject {
public:
    TDarkPalette(const TDesktopSettings& settings, QObject* parent = nullptr);

private:
    void Follow();

    const TDesktopSettings& FSettings;
    bool FDressed = false;
};

// Under X11 (Xwayland on GNOME), the window manager draws the frames of the
// game's windows; GNOME 43's Mutter draws a window's frame dark when the
// window says so in its _GTK_THEME_VARIANT property, as GTK programs set it.
// Every top-level window of the game so says "dark" while the application's
// palette is dark, ours or a platform theme's, and nothing once it is light,
// so that frame and window match. Needs Qt's xcb platform.
class TFrameVariant : public QObject {
public:
    explicit TFrameVariant(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MarkAll();
    void Mark(QWidget& window);
    bool KnowAtoms();

    bool FDark = false;
    uint32_t FVariantAtom = 0;
    uint32_t FTextAtom = 0;
};

// The game's desktop look for the whole application, from the desktop's
// settings (TDesktopSettings::Instance(), started here): the dark palette
// unless the player chose a look of their own, and the frames' variant
// under X11. Needs the application object.
void FollowDesktopLook(bool playerChoseLook);

} // namespace zorvik
