#include "settings.h"

#include "fileio.h"
#include "inifile.h"
#include "sjis.h"

#include <vector>

namespace zorvik {

namespace {

constexpr std::string_view kSection = "Zorvik";

// One key of the section with the field it stands for.
struct TKey {
    std::string Name;
    int32_t* Integer = nullptr;
    std::string* Text = nullptr;
};

// The keys in the order they are read and written.
std::vector<TKey> KeysOf(TSettings& s)
{
    std::vector<TKey> keys = {
        {"Top", &s.Top},
        {"Left", &s.Left},
        {"GameType", &s.GameType},
        {"PRobot", &s.PRobot},
    };
    for (int type = 1; type <= 2; ++type) {
        THighScoreTable& table = *s.HighScores.TableFor(type);
        std::string prefix = "Score" + std::to_string(type) + "Top";
        for (int rank = 1; rank <= 5; ++rank)
            keys.push_back({prefix + std::to_string(rank), &table[rank - 1].Score});
        for (int rank = 1; rank <= 5; ++rank)
            keys.push_back({prefix + std::to_string(rank) + "Name", nullptr, &table[rank - 1].Name});
    }
    return keys;
}

// A name must stay on its own line and within its value, whatever was typed.
std::string WithoutControls(std::string name)
{
    for (char& c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return name;
}

std::string Quoted(const std::filesystem::path& path)
{
    return "設定ファイル「" + path.string() + "」";
}

TFileResult Failure(std::string message)
{
    return {false, std::move(message)};
}

} // namespace

TSettings ReadSettings(const TIniFile& ini)
{
    TSettings settings;
    for (const TKey& key : KeysOf(settings)) {
        if (key.Integer)
            *key.Integer = ini.ReadInteger(kSection, key.Name, *key.Integer);
        else
            *key.Text = SjisToUtf8(ini.ReadString(kSection, key.Name, ""));
    }
    return settings;
}

void WriteSettings(TIniFile& ini, const TSettings& settings)
{
    TSettings copy = settings;
    // The key names are fixed and fit the format, and names lose their line
    // breaks here, so no write is refused.
    for (const TKey& key : KeysOf(copy)) {
        if (key.Integer)
            ini.WriteInteger(kSection, key.Name, *key.Integer);
        else
            ini.WriteString(kSection, key.Name, Utf8ToSjis(WithoutControls(*key.Text)));
    }
}

TSettingsLoad LoadSettings(const std::filesystem::path& path)
{
    TSettingsLoad load;
    TFileRead file = ReadFileBytes(path);
    if (file.Status == TFileRead::TStatus::Failed) {
        load.Result = Failure(Quoted(path) + "を読み込めません：" + file.Reason);
        return load;
    }
    load.Settings = ReadSettings(TIniFile(file.Bytes));
    return load;
}

TFileResult SaveSettings(const std::filesystem::path& path, const TSettings& settings)
{
    TFileRead file = ReadFileBytes(path);
    if (file.Status == TFileRead::TStatus::Failed)
        return Failure(Quoted(path) + "を読み込めないため、記録を失わないよう保存しませんでした："
                       + file.Reason);

    TIniFile ini(file.Bytes);
    WriteSettings(ini, settings);
    std::string reason = ReplaceFileBytes(path, ini.Bytes());
    if (!reason.empty())
        return Failure(Quoted(path) + "に保存できません：" + reason);
    return {};
}

} // namespace zorvik
