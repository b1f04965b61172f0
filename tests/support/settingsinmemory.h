#pragma once

#include "settingsstore.h"

namespace zorvik {

// Settings kept in memory only, for games that must not touch a file: the
// tests' and the benchmarks' stand-in for the settings file. A save merges
// the session as the file would.
class TSettingsInMemory final : public TSettingsStore {
public:
    explicit TSettingsInMemory(TSettings settings = {}) : Stored(std::move(settings)) {}
    TSettingsLoad Load() override { return {Stored, {}}; }
    TFileResult Save(const TSessionRecords& session) override
    {
        Stored.Top = session.Top;
        Stored.Left = session.Left;
        Stored.GameType = session.GameType;
        Stored.PRobot = session.PRobot;
        for (const TNewHighScore& entry : session.NewHighScores)
            Stored.HighScores.Insert(entry.GameType, entry.Score, entry.Name);
        ++Saves;
        return {};
    }

    TSettings Stored;
    int Saves = 0;
};

} // namespace zorvik
