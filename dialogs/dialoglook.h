#pragma once

#include <Qt>

class QDialog;
class QWidget;

namespace zorvik {

// A fixed dialog frame: title bar with a close box only, no resizing.
inline constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The look both dialogs share: the face colour of buttons as background and
// the game's Gothic font at a 12-pixel character height. Designer files can
// only give point sizes, which would drift with the screen's resolution.
void ApplyDialogLook(QDialog& dialog);

// Sets the character height of one control's font in pixels.
void SetFontPixelSize(QWidget& widget, int pixels);

} // namespace zorvik
