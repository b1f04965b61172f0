#pragma once

#include <QFont>
#include <QString>

namespace zorvik {

// The family every text of the game asks for. No Linux system has it; the
// substitutes below answer in its place.
inline const QString GameFontFamily = QStringLiteral("ＭＳ Ｐゴシック");

// Makes the pictures and the icon available under ":/pictures/". Needed
// before any picture is loaded; calling it again does nothing.
void InstallGameResources();

// Registers IPA P Gothic (drawn to the metrics of the family above) and then
// Noto Sans CJK JP as the faces that stand in for GameFontFamily, so kana,
// kanji and Latin letters all come from one proportional Gothic face instead
// of whatever fontconfig would pick per character. Needs the application
// object; calling it again does nothing.
void InstallGameFonts();

// The window font of the game: GameFontFamily, 12 pixels high.
QFont GameFont();

} // namespace zorvik
