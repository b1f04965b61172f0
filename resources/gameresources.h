#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace zorvik {

// The family every text of the game asks for. No Linux system has it; the
// substitutes below answer in its place.
inline const QString GameFontFamily = QStringLiteral("ＭＳ Ｐゴシック");

// The six pictures of the game and its icon.
enum class TPicture { Robot, JunkHeap, You, Probot, Frame, Arrow, Icon };

// A picture as its XPM source draws it, built into the game and read straight
// from there: loading it through Qt's image readers would first load every
// image-format plugin on the system just to learn that none is needed.
QImage GamePicture(TPicture picture);

// Registers IPA P Gothic (drawn to the metrics of the family above) and then
// Noto Sans CJK JP as the faces that stand in for GameFontFamily, so kana,
// kanji and Latin letters all come from one proportional Gothic face instead
// of whatever fontconfig would pick per character. Needs the application
// object; calling it again does nothing.
void InstallGameFonts();

// The window font of the game: GameFontFamily, 12 pixels high.
QFont GameFont();

// Whether any installed face can show Japanese, the ones InstallGameFonts()
// registers included. Without one every Japanese text of the game is a row
// of empty boxes.
bool CanShowJapanese();

} // namespace zorvik
