// Feeds arbitrary bytes to the settings file reader and writer. Aborts when
// the file does not come back as read, when a write does not read back, when
// it changes any other key, when a session's end merged into the file loses
// or alters a high score, or when the reader and writer do anything else
// than a plain line-by-line model of the same rules does. Some inputs are
// grown first, repeated or behind many blank lines, so that large files with
// many sections, keys and blank lines are merged too.

#include "platform/inifile.h"
#include "platform/settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// The rules of the file, line by line and without any index: slow, and
// plain enough to be right by reading. Its branches are the fuzzer's to
// ignore: they would only steer it towards the model's own paths.
#define ZORVIK_MODEL __attribute__((no_sanitize("coverage")))

class TModel {
public:
    ZORVIK_MODEL explicit TModel(std::string_view bytes)
    {
        constexpr std::string_view bom = "\xEF\xBB\xBF";
        Bom = bytes.substr(0, 3) == bom;
        if (Bom) bytes.remove_prefix(3);
        bool eolChosen = false;
        while (!bytes.empty()) {
            const size_t lf = bytes.find('\n');
            if (lf == std::string_view::npos) {
                Lines.push_back({std::string(bytes), ""});
                break;
            }
            const bool crlf = lf > 0 && bytes[lf - 1] == '\r';
            const std::string_view eol = crlf ? "\r\n" : "\n";
            if (!eolChosen) NewEol = eol;
            eolChosen = true;
            Lines.push_back({std::string(bytes.substr(0, crlf ? lf - 1 : lf)), eol});
            bytes.remove_prefix(lf + 1);
        }
    }

    ZORVIK_MODEL std::string Read(std::string_view key) const
    {
        const size_t at = Find(key);
        return at == Lines.size() ? std::string(Missing) : std::string(Parse(Lines[at].Text).Value);
    }

    // The same writes as the real one, given that the names are fine.
    ZORVIK_MODEL void Write(std::string_view key, std::string_view value)
    {
        std::string text = std::string(key) + "=" + std::string(value);
        const size_t at = Find(key);
        if (at < Lines.size()) {
            Lines[at].Text = std::move(text);
            return;
        }
        size_t insertAt = Lines.size() + 1;
        for (size_t i = 0; i < Lines.size() && insertAt > Lines.size(); ++i) {
            const TParsed line = Parse(Lines[i].Text);
            if (line.Kind != '[' || !Same(line.Name, "Zorvik")) continue;
            insertAt = i + 1;
            for (size_t j = i + 1; j < Lines.size() && Parse(Lines[j].Text).Kind != '['; ++j)
                if (Lines[j].Text.find_first_not_of(" \t") != std::string::npos) insertAt = j + 1;
        }
        if (insertAt > Lines.size()) {
            EndLastLine();
            Lines.push_back({"[Zorvik]", NewEol});
            Lines.push_back({std::move(text), NewEol});
            return;
        }
        if (insertAt == Lines.size()) EndLastLine();
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(insertAt), {std::move(text), NewEol});
    }

    ZORVIK_MODEL std::string Bytes() const
    {
        std::string out = Bom ? "\xEF\xBB\xBF" : "";
        for (const TLine& line : Lines) out.append(line.Text).append(line.Eol);
        return out;
    }

private:
    struct TLine {
        std::string Text;
        std::string_view Eol;
    };
    struct TParsed {
        char Kind = ' '; // '[' section, '=' key, ' ' anything else
        std::string_view Name;
        std::string_view Value;
    };

    ZORVIK_MODEL static std::string_view Trim(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        return text;
    }

    ZORVIK_MODEL static TParsed Parse(std::string_view text)
    {
        const std::string_view t = Trim(text);
        if (t.empty() || t[0] == ';') return {};
        if (t[0] == '[' && t.find(']') != std::string_view::npos) return {'[', Trim(t.substr(1, t.find(']') - 1)), {}};
        if (text.find('=') == std::string_view::npos) return {};
        return {'=', Trim(text.substr(0, text.find('='))), Trim(text.substr(text.find('=') + 1))};
    }

    ZORVIK_MODEL static bool Same(std::string_view a, std::string_view b)
    {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
    }

    ZORVIK_MODEL size_t Find(std::string_view key) const
    {
        bool inSection = false;
        for (size_t i = 0; i < Lines.size(); ++i) {
            const TParsed line = Parse(Lines[i].Text);
            if (line.Kind == '[') inSection = Same(line.Name, "Zorvik");
            if (inSection && line.Kind == '=' && Same(line.Name, key)) return i;
        }
        return Lines.size();
    }

    ZORVIK_MODEL void EndLastLine()
    {
        if (Lines.empty() || !Lines.back().Eol.empty()) return;
        Lines.back().Eol = !Lines.back().Text.empty() && Lines.back().Text.back() == '\r' ? "\r\n" : NewEol;
    }

    std::vector<TLine> Lines;
    std::string_view NewEol = "\n";
    bool Bom = false;
};

// Large files from small inputs: one in 64 is repeated up to 64 KiB, one in
// 64 put behind up to 64 KiB of blank lines.
std::string Grown(std::string_view bytes)
{
    if (bytes.size() < 2) return std::string(bytes);
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const size_t target = (1 + byte(1)) * 256;
    std::string grown;
    if (byte(0) % 64 == 62) {
        while (grown.size() + bytes.size() <= target) grown += bytes;
    } else if (byte(0) % 64 == 63) {
        static constexpr std::string_view blanks[] = {"\n", "\r\n", " \t\n", "\t \r\n"};
        while (grown.size() < target) grown += blanks[byte(1) % 4];
    }
    return grown + std::string(bytes);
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
    const std::string grown = Grown(std::string_view(reinterpret_cast<const char*>(input), inputSize));
    const std::string_view bytes = grown;
    const auto* data = reinterpret_cast<const uint8_t*>(grown.data());
    const size_t size = grown.size();
    TIniFile ini(bytes);
    Check(ini.Bytes() == bytes);
    // The model takes time in the square of the lines: it checks the inputs
    // up to 8 KiB, and the large ones meet every other check.
    const bool modelled = size <= 8192;
    TModel model(modelled ? bytes : std::string_view());
    if (modelled)
        for (const std::string& key : Keys) Check(ini.ReadString("Zorvik", key, Missing) == model.Read(key));

    // All 24 keys through the typed reader, names decoded from Shift-JIS.
    const std::array<std::string, 24> before = ReadAll(ini);

    // One key, picked by the first byte, gets the last bytes of the input,
    // line breaks taken out, as its value.
    const size_t pick = size > 0 ? data[0] % Keys.size() : 0;
    std::string value(bytes.substr(size - std::min<size_t>(size, 64)));
    for (char& c : value)
        if (c == '\r' || c == '\n') c = '.';
    Check(ini.WriteString("Zorvik", Keys[pick], value));
    model.Write(Keys[pick], value);
    Check(!modelled || ini.Bytes() == model.Bytes());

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
    // All 24 keys written in their order, as a merge does, some rewritten
    // and some added: the same bytes as the model's.
    TIniFile all(bytes);
    TModel allModel(modelled ? bytes : std::string_view());
    for (size_t i = 0; i < Keys.size(); ++i) {
        const std::string value = std::to_string(i * size);
        Check(all.WriteString("Zorvik", Keys[i], value));
        allModel.Write(Keys[i], value);
    }
    Check(!modelled || all.Bytes() == allModel.Bytes());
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
