#pragma once

#include <QString>

// The game as a player installs it, for the tests that start it under
// GNOME Shell.
namespace gnometesting {

// Installs the game from its build into the session's ~/.local (HOME is
// the session's own, made for the run) and returns the executable there;
// empty, with the reason in `error`, where the installation failed.
QString InstallGame(QString& error);

} // namespace gnometesting
