// Feeds arbitrary bytes to the settings file reader and writer. Aborts when
// the file does not come back as read, when a write does not read back, or
// when it changes any other key.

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

const std::array<std::string, 24> kKeys = KeyNames();
constexpr std::string_view kMissing = "\x01missing";

std::array<std::string, 24> ReadAll(const TIniFile& ini)
{
    std::array<std::string, 24> values;
    for (size_t i = 0; i < kKeys.size(); ++i) values[i] = ini.ReadString("Zorvik", kKeys[i], kMissing);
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

bool SameScores(const zorvik::TSettings& a, const zorvik::TSettings& b)
{
    for (int type = 1; type <= 2; ++type)
        for (int rank = 0; rank < 5; ++rank)
            if ((*a.HighScores.TableFor(type))[rank].Score != (*b.HighScores.TableFor(type))[rank].Score)
                return false;
    return a.Top == b.Top && a.Left == b.Left && a.GameType == b.GameType && a.PRobot == b.PRobot;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TIniFile ini(bytes);
    Check(ini.Bytes() == bytes);

    // All 24 keys through the typed reader, names decoded from Shift-JIS.
    const zorvik::TSettings loaded = zorvik::ReadSettings(ini);
    const std::array<std::string, 24> before = ReadAll(ini);

    // One key, picked by the first byte, gets the last bytes of the input,
    // line breaks taken out, as its value.
    const size_t pick = size > 0 ? data[0] % kKeys.size() : 0;
    std::string value(bytes.substr(size - std::min<size_t>(size, 64)));
    for (char& c : value)
        if (c == '\r' || c == '\n') c = '.';
    Check(ini.WriteString("Zorvik", kKeys[pick], value));

    const TIniFile reread(ini.Bytes());
    Check(reread.Bytes() == ini.Bytes());
    const std::array<std::string, 24> after = ReadAll(reread);
    for (size_t i = 0; i < kKeys.size(); ++i)
        Check(after[i] == (i == pick ? Trimmed(value) : before[i]));
    Check(ReadAll(ini) == after);

    // The whole set written back over the same bytes reads back unchanged.
    zorvik::TSettings changed = loaded;
    changed.Top = static_cast<int32_t>(size) - 1000;
    TIniFile rewritten(bytes);
    zorvik::WriteSettings(rewritten, changed);
    Check(SameScores(zorvik::ReadSettings(TIniFile(rewritten.Bytes())), changed));
    return 0;
}
