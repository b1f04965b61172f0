#pragma once

#include <filesystem>

#include "settings.h"
#include "settingspath.h"

namespace zorvik {

// Where the window's lasting settings come from at start and go to at close.
class TSettingsStore {
public:
    virtual ~TSettingsStore() = default;
    virtual TSettingsLoad Load() = 0;
    virtual TFileResult Save(const TSettings& settings) = 0;
};

// The settings file of a real session. Its place is worked out afresh on
// every load and save, so a file put beside the game meanwhile is honoured.
class TSettingsFile final : public TSettingsStore {
public:
    explicit TSettingsFile(std::filesystem::path exeDir) : ExeDir(std::move(exeDir)) {}
    TSettingsLoad Load() override { return LoadSettings(SettingsPath(ExeDir)); }
    TFileResult Save(const TSettings& settings) override { return SaveSettings(SettingsPath(ExeDir), settings); }

private:
    std::filesystem::path ExeDir;
};

// Settings kept in memory only, for games that must not touch a file.
class TSettingsInMemory final : public TSettingsStore {
public:
    explicit TSettingsInMemory(TSettings settings = {}) : Stored(std::move(settings)) {}
    TSettingsLoad Load() override { return {Stored, {}}; }
    TFileResult Save(const TSettings& settings) override
    {
        Stored = settings;
        ++Saves;
        return {};
    }

    TSettings Stored;
    int Saves = 0;
};

} // namespace zorvik
