#pragma once

#include <filesystem>

#include "rules/random.h"
#include "platform/settingsstore.h"
#include "window/desktop/signalcloser.h"
#include "window/tzorvik.h"

namespace zorvik {

// What the application needs before any window: the fonts that stand in for
// the game's own, the game font, the icon, the name of the desktop entry the
// windows belong to, and dialogs that keep the keyboard. Needs the
// application object; calling it again does nothing more.
void SetUpApplication();

// Tells the player, over `window`, that no installed face can show Japanese
// and which Debian packages bring one: in English beside the Japanese, so it
// reads without such a face. Returns once the player has read it; the game
// plays on, in boxes.
void SayNoJapaneseFont(QWidget& window);

// A real session: dice seeded from the clock, the records in the settings
// file of the game in `exeDir`, the main window over both, and the signals
// that close it. Should no face be able to show Japanese, the session says
// so once its window is up.
class TGameSession {
public:
    explicit TGameSession(const std::filesystem::path& exeDir);

    TZorvik& Window() { return FWindow; }

private:
    TClockRandom FDice;
    TSettingsFile FStore;
    TZorvik FWindow;
    TSignalCloser FCloser;
};

// The folder of the running game, from the system or else from Qt.
std::filesystem::path GameFolder();

} // namespace zorvik
