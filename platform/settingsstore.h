#pragma once

#include <filesystem>

#include "platform/settings.h"
#include "platform/settingspath.h"

namespace zorvik {

// Where the window's lasting settings come from at start and go to at close.
class TSettingsStore {
public:
    virtual ~TSettingsStore() = default;
    virtual TSettingsLoad Load() = 0;
    virtual TFileResult Save(const TSessionRecords& session) = 0;
};

// The settings file of a real session. Its place is worked out afresh on
// every load and save, so a file put beside the game meanwhile is honoured.
class TSettingsFile final : public TSettingsStore {
public:
    explicit TSettingsFile(std::filesystem::path exeDir)
        : FExeDir(std::move(exeDir))
    {
    }
    TSettingsLoad Load() override
    {
        TSettingsLoad load = LoadSettings(SettingsPath(FExeDir));
        FReadFailed = !load.Result.Ok;
        return load;
    }
    // A session that could not read the file knows nothing of the records in
    // it, so it never writes it, even should the file have become readable
    // meanwhile; the message at start said so.
    TFileResult Save(const TSessionRecords& session) override
    {
        if (FReadFailed) return {};
        return SaveSettings(SettingsPath(FExeDir), session);
    }

private:
    std::filesystem::path FExeDir;
    bool FReadFailed = false;
};

} // namespace zorvik
