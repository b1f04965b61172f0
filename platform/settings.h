#pragma once

#include "rules/highscores.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvik {

// Everything the game keeps from one run to the next, as stored in the
// "Zorvik" section of the settings file. Values are taken as they stand in
// the file: nothing is range-checked or sorted.
struct TSettings {
    int32_t Top = 80; // main window's outer top-left corner, screen pixels
    int32_t Left = 80;
    int32_t GameType = 2;
    int32_t PRobot = 1;     // the ally robot plays when greater than 0
    THighScores HighScores; // names in UTF-8
};

struct TFileResult {
    bool Ok = true;
    std::string Message; // for the user: names the file and the reason
};

struct TSettingsLoad {
    TSettings Settings; // defaults for whatever the file does not hold
    // Not Ok when the file is there but cannot be read. Its records are then
    // unknown, so the session must not write it; the message says so.
    TFileResult Result;
};

// What a session hands over at its end. The window's position, the game
// type and the ally setting are the session's own; the high scores are only
// those entered during the session, in the order they were entered.
struct TSessionRecords {
    int32_t Top = 80;
    int32_t Left = 80;
    int32_t GameType = 2;
    int32_t PRobot = 1;
    std::vector<TNewHighScore> NewHighScores; // names in UTF-8
};

class TIniFile;

// The 24 keys of the "Zorvik" section, without touching any file. Missing
// keys give the defaults. Names are decoded from Shift-JIS, a byte that is
// not Shift-JIS becoming U+FFFD.
TSettings ReadSettings(const TIniFile& ini);

// Writes all 24 keys of a session's end into the section as it stands:
// the session's own four settings, and the high-score tables of the file
// with each of the session's new high scores entered by the game's own
// insertion rule. An entry the session did not make keeps the bytes of its
// name as they were, valid Shift-JIS or not; a new name goes in as
// Shift-JIS, its control characters turned into blanks so that it stays
// on its line.
void WriteSession(TIniFile& ini, const TSessionRecords& session);

// A missing file, section or key is no error: the defaults stand in. A file
// larger than the game reads, or one it has no memory for, cannot be read.
TSettingsLoad LoadSettings(const std::filesystem::path& path);

// Re-reads the file and writes the session into it (WriteSession), leaving
// its other lines alone, all or nothing: on failure the old file stays as it
// was, and the message says so. A file that cannot be read now is not
// replaced, nor one that another save replaced after this one read it
// (UpdateFileBytes).
TFileResult SaveSettings(const std::filesystem::path& path, const TSessionRecords& session);

} // namespace zorvik
