#pragma once

#include <Qt>

class QDialog;
class QWidget;

namespace zorvik {

// A fixed dialog frame: title bar with a close box only, no resizing.
inline constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The look both dialogs share: the face colour of buttons as background and
// the game's Gothic font at a 12-pixel character height.
void ApplyDialogLook(QDialog& dialog);

// Makes the game font the window's own: a window of the game, a dialog or a
// message box. Its controls then keep the game's face and size whatever a
// platform theme or the application does to the application's font, before
// the window exists or while it is up; the controls have fixed sizes made
// for that face.
void UseGameFont(QWidget& window);

// Sets the character height of one control's font in pixels. Designer files
// can only give point sizes, which would drift with the screen's resolution.
void SetFontPixelSize(QWidget& widget, int pixels);

// The backgrounds the game's windows give themselves. Wherever one is given,
// so is the colour of the text drawn on it, as a pair: a dark desktop must
// not bring its light text onto the game's white. Every other colour stays
// the desktop's.
//
// White, with black text: the main window and the legend.
void PaintWhite(QWidget& widget);
// The desktop's button face, with the desktop's button text: the control
// panel and the dialogs. The pair follows the desktop when its palette
// changes while the widget is up.
void PaintButtonFace(QWidget& widget);

} // namespace zorvik
