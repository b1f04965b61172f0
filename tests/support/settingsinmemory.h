#pragma once

#include "platform/settingsstore.h"

namespace zorvik {

// Settings kept in memory only, for games that must not touch a file: the
// tests' and the benchmarks' stand-in for the settings file. A save merges
// the session as the file would.
class TSettingsInMemory final : public TSettingsStore {
public:
    explicit TSettingsInMemory(TSettings settings = {})
        : FStored(std::move(settings))
    {
    }
    TSettingsLoad Load() override { return {FStored, {}}; }
    TFileResult Save(const TSessionRecords& session) override
    {
        FStored.Top = session.Top;
        FStored.Left = session.Left;
        FStored.GameType = session.GameType;
        FStored.PRobot = session.PRobot;
        for (const TNewHighScore& entry : session.NewHighScores)
            FStored.HighScores.Insert(entry.GameType, entry.Score, entry.Name);
        ++FSaves;
        return {};
    }

    TSettings FStored;
    int FSaves = 0;
};

} // namespace zorvik
