#pragma once

#include <QProcessEnvironment>
#include <QRect>
#include <QString>

// The game as a player installs it, for the tests that start it under
// GNOME Shell, and what they know of its windows.
namespace gnometesting {

inline const QString MainTitle = QStringLiteral("Zorvik 2");
inline const QString ScoresTitle = QStringLiteral("Zorvik - ハイスコア／設定");

// The place of the スコア/設定 button in the client area, as the game lays it
// out.
inline constexpr QRect OptionButton(454 + 13, 368, 88, 25);

// Installs the game from its build into the session's ~/.local (HOME is
// the session's own, made for the run) and returns the executable there;
// empty, with the reason in `error`, where the installation failed.
QString InstallGame(QString& error);

// What the installed game starts with: the session's own environment, no
// platform chosen (it takes one as on a desktop), and the game probe
// (tests/support/gameprobe.cpp) loaded, writing down each press as the
// board takes it into `presses`.
QProcessEnvironment GameEnvironment(const QString& presses);

} // namespace gnometesting
