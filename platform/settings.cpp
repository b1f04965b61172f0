#include "platform/settings.h"

#include "platform/fileio.h"
#include "platform/inifile.h"
#include "platform/sjis.h"

#include <cerrno>
#include <new>
#include <vector>

namespace zorvik {

namespace {

constexpr std::string_view Section = "Zorvik";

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
        for (int rank = 1; rank <= 5; ++rank) keys.push_back({prefix + std::to_string(rank), &table[rank - 1].Score});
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

// The 24 keys as they stand in the section, names as their stored bytes.
TSettings ReadStored(const TIniFile& ini)
{
    TSettings settings;
    for (const TKey& key : KeysOf(settings)) {
        if (key.Integer)
            *key.Integer = ini.ReadInteger(Section, key.Name, *key.Integer);
        else
            *key.Text = ini.ReadString(Section, key.Name, "");
    }
    return settings;
}

std::string Quoted(const std::filesystem::path& path)
{
    return "設定ファイル「" + path.string() + "」";
}

TFileResult Failure(std::string message)
{
    return {false, std::move(message)};
}

// Said after every save that failed without touching the file, so that the
// player knows the high scores in it are safe.
constexpr std::string_view RecordsKept = "\nファイルにあった記録は、元のまま残っています。";

TFileResult CannotRead(const std::filesystem::path& path, const std::string& reason)
{
    return Failure(Quoted(path) + "を読み込めません：" + reason + "。\nこの回の記録は保存されません。");
}

} // namespace

TSettings ReadSettings(const TIniFile& ini)
{
    TSettings settings = ReadStored(ini);
    for (THighScoreTable& table : settings.HighScores.FTables)
        for (THighScoreEntry& entry : table) entry.Name = SjisToUtf8(entry.Name);
    return settings;
}

void WriteSession(TIniFile& ini, const TSessionRecords& session)
{
    TSettings out = ReadStored(ini);
    out.Top = session.Top;
    out.Left = session.Left;
    out.GameType = session.GameType;
    out.PRobot = session.PRobot;
    for (const TNewHighScore& entry : session.NewHighScores)
        out.HighScores.Insert(entry.GameType, entry.Score, Utf8ToSjis(WithoutControls(entry.Name)));

    for (const TKey& key : KeysOf(out)) {
        if (key.Integer) ini.WriteInteger(Section, key.Name, *key.Integer);
        // A stored name holds no line feed, having been read from one line;
        // one that ends in a carriage return is the only kind refused, and
        // that return could not survive the next read anyway.
        else if (!ini.WriteString(Section, key.Name, *key.Text))
            ini.WriteString(Section, key.Name, WithoutControls(*key.Text));
    }
}

TSettingsLoad LoadSettings(const std::filesystem::path& path)
{
    TSettingsLoad load;
    // A file the game cannot hold in memory is one it cannot read.
    try {
        TFileRead file = ReadFileBytes(path);
        if (file.Status == TFileRead::TStatus::Failed) {
            load.Result = CannotRead(path, file.Reason);
            return load;
        }
        load.Settings = ReadSettings(TIniFile(std::move(file.Bytes)));
    } catch (const std::bad_alloc&) {
        load.Settings = TSettings{};
        load.Result = CannotRead(path, FileReason(ENOMEM));
    }
    return load;
}

TFileResult SaveSettings(const std::filesystem::path& path, const TSessionRecords& session)
{
    const TFileUpdate update = UpdateFileBytes(path, [&session](std::string&& current) {
        TIniFile ini(std::move(current));
        WriteSession(ini, session);
        return ini.Bytes();
    });
    const std::string kept(RecordsKept);
    switch (update.Status) {
    case TFileUpdate::TStatus::Done: return {};
    case TFileUpdate::TStatus::ReadFailed:
        return Failure(
            Quoted(path) + "を読み込めないため、記録を失わないよう保存しませんでした：" + update.Reason + "。" + kept);
    case TFileUpdate::TStatus::WriteFailed: break;
    }
    if (!update.Kept) {
        // This session's records went into the file, but those of another
        // copy that saved in the same instant did not: its file is set aside.
        return Failure(Quoted(path)
            + "に保存しましたが、同じときに保存したほかのゲームの記録をファイルに戻せませんでした：" + update.Reason
            + "。\nその記録は「" + update.OtherCopy.string() + "」に残してあります。"
            + (update.OtherCopySetAside ? "" : "次にゲームを終える前に、このファイルを別の名前に変えてください。"));
    }
    return Failure(Quoted(path) + "に保存できません：" + update.Reason + "。" + kept);
}

} // namespace zorvik
