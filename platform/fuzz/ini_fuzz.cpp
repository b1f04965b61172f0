// Feeds arbitrary bytes to the settings file reader and writer. Aborts when
// the file does not come back as read, when a write does not read back, when
// it changes any other key, or when a session's end merged into the file
// loses or alters a high score.

#include "inifile.h"
#include "settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using zorvik::TIniFile;

std::array<std::string, 24> KeyNames()
{
    std::array<std::string, 24> names = {"Top", "Left", "GameType", "PRobot"};
    size_t n = 4;
    for (int type = 1; type <= 2; ++type) {
        std::string prefix = "Score" + std::to_string(type) + "Top";
        for (int rank = 1; rank <= 5; ++rank) names[n++] = prefix + std::to_string(rank);
        for (int rank = 1; rank <= 5; ++rank) names[n++] = prefix + std::to_string(rank) + "Name";
    }
    return names;
}

const std::array<std::string, 24> Keys = KeyNames();
constexpr std::string_view Missing = "\x01missing";

std::array<std::string, 24> ReadAll(const TIniFile& ini)
{
    std::array<std::string, 24> values;
    for (size_t i = 0; i < Keys.size(); ++i) values[i] = ini.ReadString("Zorvik", Keys[i], Missing);
    return values;
}

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

void Check(bool ok)
{
    if (!ok) std::abort();
}

// The 20 high-score keys as the file holds them, names as raw bytes; where
// a stored name could not go back on its line as it is (it ends in a
// carriage return), its control bytes are expected to become blanks, which
// the next read trims at its ends.
zorvik::THighScores StoredTables(const TIniFile& ini)
{
    zorvik::THighScores tables;
    size_t n = 4;
    for (int type = 1; type <= 2; ++type) {
        zorvik::THighScoreTable& table = *tables.TableFor(type);
        for (int rank = 0; rank < 5; ++rank)
            table[rank].Score = ini.ReadInteger("Zorvik", Keys[n++], table[rank].Score);
        for (int rank = 0; rank < 5; ++rank) {
            std::string name = ini.ReadString("Zorvik", Keys[n++], "");
            if (!name.empty() && name.back() == '\r') {
                for (char& c : name)
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
                name = Trimmed(name);
            }
            table[rank].Name = name;
        }
    }
    return tables;
}

bool SameTables(const zorvik::THighScores& a, const zorvik::THighScores& b)
{
    for (int type = 1; type <= 2; ++type)
        for (int rank = 0; rank < 5; ++rank)
            if ((*a.TableFor(type))[rank].Score != (*b.TableFor(type))[rank].Score
                || (*a.TableFor(type))[rank].Name != (*b.TableFor(type))[rank].Name)
                return false;
    return true;
}

// Up to three new high scores taken from the input's first bytes: game
// type 0 … 3, a score around the tables' range, a printable name.
zorvik::TSessionRecords SessionFrom(std::string_view bytes)
{
    zorvik::TSessionRecords session;
    session.Top = static_cast<int32_t>(bytes.size()) - 1000;
    session.Left = -7;
    session.GameType = bytes.size() % 4;
    session.PRobot = 0;
    for (size_t at = 1; at + 4 <= bytes.size() && session.NewHighScores.size() < 3; at += 4) {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        std::string name;
        for (unsigned i = 0; i < byte(3) % 6; ++i) name += static_cast<char>('A' + (byte(i % 3) + i) % 26);
        session.NewHighScores.push_back({byte(0) % 4, 5000 + 100 * ((byte(1) << 8 | byte(2)) % 300), name});
    }
    return session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TIniFile ini(bytes);
    Check(ini.Bytes() == bytes);

    // All 24 keys through the typed reader, names decoded from Shift-JIS.
    const std::array<std::string, 24> before = ReadAll(ini);

    // One key, picked by the first byte, gets the last bytes of the input,
    // line breaks taken out, as its value.
    const size_t pick = size > 0 ? data[0] % Keys.size() : 0;
    std::string value(bytes.substr(size - std::min<size_t>(size, 64)));
    for (char& c : value)
        if (c == '\r' || c == '\n') c = '.';
    Check(ini.WriteString("Zorvik", Keys[pick], value));

    const TIniFile reread(ini.Bytes());
    Check(reread.Bytes() == ini.Bytes());
    const std::array<std::string, 24> after = ReadAll(reread);
    for (size_t i = 0; i < Keys.size(); ++i) Check(after[i] == (i == pick ? Trimmed(value) : before[i]));
    Check(ReadAll(ini) == after);

    // A session's end merged into the same bytes: its own settings, the
    // file's tables with its new high scores entered by the insertion rule,
    // stored names untouched, and the byte-order mark where it was.
    const zorvik::TSessionRecords session = SessionFrom(bytes);
    zorvik::THighScores expected = StoredTables(TIniFile(bytes));
    for (const zorvik::TNewHighScore& entry : session.NewHighScores)
        expected.Insert(entry.GameType, entry.Score, entry.Name);
    TIniFile merged(bytes);
    zorvik::WriteSession(merged, session);
    const TIniFile mergedAgain(merged.Bytes());
    Check(mergedAgain.Bytes() == merged.Bytes());
    Check(SameTables(StoredTables(mergedAgain), expected));
    Check(mergedAgain.ReadInteger("Zorvik", "Top", 0) == session.Top);
    Check(mergedAgain.ReadInteger("Zorvik", "Left", 0) == session.Left);
    Check(mergedAgain.ReadInteger("Zorvik", "GameType", -1) == session.GameType);
    Check(mergedAgain.ReadInteger("Zorvik", "PRobot", -1) == session.PRobot);
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    Check((merged.Bytes().substr(0, 3) == bom) == (bytes.substr(0, 3) == bom));
    Check(zorvik::ReadSettings(mergedAgain).GameType == session.GameType);
    return 0;
}
