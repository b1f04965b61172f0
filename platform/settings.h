#pragma once

#include "highscores.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zorvik {

// Everything the game keeps from one run to the next, as stored in the
// "Zorvik" section of the settings file. Values are taken as they stand in
// the file: nothing is range-checked or sorted.
struct TSettings {
    int32_t Top = 80;   // main window's outer top-left corner, screen pixels
    int32_t Left = 80;
    int32_t GameType = 2;
    int32_t PRobot = 1;  // the ally robot plays when greater than 0
    THighScores HighScores;  // names in UTF-8
};

struct TFileResult {
    bool Ok = true;
    std::string Message;  // for the user: names the file and the reason
};

struct TSettingsLoad {
    TSettings Settings;  // defaults for whatever the file does not hold
    // Not Ok when the file is there but cannot be read. Its records are then
    // unknown, so SaveSettings() will refuse to replace it.
    TFileResult Result;
};

class TIniFile;

// The 24 keys of the "Zorvik" section, without touching any file. Missing
// keys give the defaults.
TSettings ReadSettings(const TIniFile& ini);
void WriteSettings(TIniFile& ini, const TSettings& settings);

// A missing file, section or key is no error: the defaults stand in.
TSettingsLoad LoadSettings(const std::filesystem::path& path);

// Writes all 24 keys into the file's present content, leaving its other
// lines alone, all or nothing: on failure the old file stays as it was.
// Names lose their control characters (each becomes a blank) and are
// stored in Shift-JIS; blanks at their ends do not survive the next load.
TFileResult SaveSettings(const std::filesystem::path& path, const TSettings& settings);

} // namespace zorvik
