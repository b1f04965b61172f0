#include "platform/inifile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace zorvik {

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view Bom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The [begin, begin + size) range of `text` within [from, to) without blanks
// at either end.
void Trim(std::string_view text, size_t from, size_t to, size_t& begin, size_t& size)
{
    while (from < to && IsBlank(text[from])) ++from;
    while (to > from && IsBlank(text[to - 1])) --to;
    begin = from;
    size = to - from;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// FNV-1a of the name in lower case: equal for names that SameName() matches.
uint32_t NameHash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(AsciiLower(c));
        hash *= 16777619u;
    }
    return hash;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool IsTrimmedName(std::string_view name)
{
    return !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()) && !HasLineBreak(name);
}

enum class TKind : uint8_t { Other, Section, Key };

// One line of a text, as read from its start.
struct TLine {
    TKind Kind = TKind::Other;
    bool Blank = true; // nothing but blanks before its line end
    size_t End = 0;    // where its text ends, before the line end
    size_t Next = 0;   // where the next line starts
    // Section name or key, and the value.
    size_t NameBegin = 0;
    size_t NameSize = 0;
    size_t ValueBegin = 0;
    size_t ValueSize = 0;

    std::string_view Name(std::string_view text) const { return text.substr(NameBegin, NameSize); }
    std::string_view Value(std::string_view text) const { return text.substr(ValueBegin, ValueSize); }
};

// The line of `text` that starts at `pos`. A line ends at a line feed, or at
// a carriage return and line feed; a carriage return of its own is text.
TLine ParseLine(std::string_view text, size_t pos)
{
    TLine line;
    const char* data = text.data();
    const void* lf = std::memchr(data + pos, '\n', text.size() - pos);
    if (lf) {
        const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - data);
        line.Next = at + 1;
        line.End = (at > pos && data[at - 1] == '\r') ? at - 1 : at;
    } else {
        line.Next = line.End = text.size();
    }
    size_t first = pos;
    while (first < line.End && IsBlank(data[first])) ++first;
    if (first == line.End) return line;
    line.Blank = false;
    if (data[first] == ';') return line;
    if (data[first] == '[') {
        const void* close = std::memchr(data + first + 1, ']', line.End - first - 1);
        if (close) {
            line.Kind = TKind::Section;
            Trim(text, first + 1, static_cast<size_t>(static_cast<const char*>(close) - data), line.NameBegin,
                line.NameSize);
            return line;
        }
    }
    const void* eq = std::memchr(data + first, '=', line.End - first);
    if (!eq) return line;
    const size_t eqAt = static_cast<size_t>(static_cast<const char*>(eq) - data);
    line.Kind = TKind::Key;
    Trim(text, first, eqAt, line.NameBegin, line.NameSize);
    Trim(text, eqAt + 1, line.End, line.ValueBegin, line.ValueSize);
    return line;
}

// The key of a line this class wrote: "key=value", the key without "=".
std::string_view KeyOf(std::string_view written)
{
    return written.substr(0, written.find('='));
}

} // namespace

TIniFile::TIniFile(std::string_view bytes)
    : FText(bytes)
{
    Init();
}

TIniFile::TIniFile(std::string&& bytes)
    : FText(std::move(bytes))
{
    Init();
}

void TIniFile::Init()
{
    // Key lines are found by 32-bit positions.
    if (FText.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    FBom = std::string_view(FText).substr(0, Bom.size()) == Bom;
    if (FBom) FText.erase(0, Bom.size());
    const size_t lf = FText.find('\n');
    if (lf != std::string::npos && lf > 0 && FText[lf - 1] == '\r') FNewEol = CrLf;
}

TIniFile::TSection& TIniFile::SectionFor(std::string_view name) const
{
    for (TSection& known : FSections)
        if (SameName(known.Name, name)) return known;

    TSection& section = FSections.emplace_back();
    try {
        section.Name = name;
        IndexSection(section);
    } catch (...) {
        // A section half looked at must not pass for one that was seen.
        FSections.pop_back();
        throw;
    }
    return section;
}

void TIniFile::IndexSection(TSection& section) const
{
    const std::string_view name = section.Name;
    const std::string_view text = FText;
    bool inSection = false;
    bool inFirst = false;
    for (size_t pos = 0; pos < text.size();) {
        // A file padded with blank lines is mostly line feeds: those are
        // passed over without looking further.
        size_t first = pos;
        while (first < text.size() && IsBlank(text[first])) ++first;
        if (first < text.size() && text[first] == '\n') {
            pos = first + 1;
            continue;
        }
        const TLine line = ParseLine(text, pos);
        if (line.Kind == TKind::Section) {
            inSection = SameName(line.Name(text), name);
            inFirst = inSection && !section.InText;
            section.InText |= inSection;
        } else if (inSection && line.Kind == TKind::Key) {
            section.Keys.push_back({NameHash(line.Name(text)), static_cast<uint32_t>(pos)});
        }
        if (inFirst && !line.Blank) section.InsertAt = line.Next;
        pos = line.Next;
    }
    GroupKeys(section);
}

// Puts the key lines into groups of a few each, by the first bits of their
// hash, in one pass and keeping their order within a group: a key is then
// found among a handful, and the first of equal keys comes first.
void TIniFile::GroupKeys(TSection& section)
{
    const std::vector<TKeyEntry> keys = std::move(section.Keys);
    section.GroupBits = 0;
    while (section.GroupBits < 16 && (size_t{4} << section.GroupBits) < keys.size()) ++section.GroupBits;
    std::vector<uint32_t>& groups = section.Groups;
    groups.assign((size_t{1} << section.GroupBits) + 1, 0);
    for (const TKeyEntry& key : keys) ++groups[GroupOf(section, key.Hash) + 1];
    for (size_t i = 1; i < groups.size(); ++i) groups[i] += groups[i - 1];
    std::vector<uint32_t> next(groups.begin(), groups.end() - 1);
    section.Keys.resize(keys.size());
    for (const TKeyEntry& key : keys) section.Keys[next[GroupOf(section, key.Hash)]++] = key;
}

size_t TIniFile::GroupOf(const TSection& section, uint32_t hash)
{
    return static_cast<size_t>((uint64_t{hash} << section.GroupBits) >> 32);
}

std::optional<uint32_t> TIniFile::FindInText(const TSection& section, std::string_view key) const
{
    const uint32_t hash = NameHash(key);
    const size_t group = GroupOf(section, hash);
    for (size_t i = section.Groups[group]; i < section.Groups[group + 1]; ++i) {
        const TKeyEntry& entry = section.Keys[i];
        if (entry.Hash == hash && SameName(ParseLine(FText, entry.Begin).Name(FText), key)) return entry.Begin;
    }
    return std::nullopt;
}

std::optional<std::string_view> TIniFile::FindLine(std::string_view section, std::string_view key) const
{
    const TSection& known = SectionFor(section);
    if (const std::optional<uint32_t> begin = FindInText(known, key)) {
        if (auto rewritten = FRewritten.find(*begin); rewritten != FRewritten.end()) return rewritten->second;
        return std::string_view(FText).substr(*begin, ParseLine(FText, *begin).End - *begin);
    }
    for (const std::string& added : known.Added)
        if (SameName(KeyOf(added), key)) return added;
    return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const std::optional<std::string_view> line = FindLine(section, key);
    return std::string(line ? ParseLine(*line, 0).Value(*line) : defaultValue);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    const std::optional<std::string_view> line = FindLine(section, key);
    if (!line) return defaultValue;
    std::string_view v = ParseLine(*line, 0).Value(*line);
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    if (v.empty()) return defaultValue;
    // One past INT32_MAX, so that "-2147483648" fits; leading zeros never
    // push the magnitude up, so any number of them is fine.
    constexpr int64_t limit = int64_t{INT32_MAX} + 1;
    int64_t magnitude = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return defaultValue;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return defaultValue;
    }
    if (!negative && magnitude == limit) return defaultValue;
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!IsTrimmedName(section) || section.find(']') != std::string_view::npos) return false;
    if (!IsTrimmedName(key) || key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;
    if (value.find('\n') != std::string_view::npos || (!value.empty() && value.back() == '\r')) return false;

    std::string text;
    text.reserve(key.size() + 1 + value.size());
    text.append(key).append("=").append(value);

    TSection& known = SectionFor(section);
    if (const std::optional<uint32_t> begin = FindInText(known, key)) {
        FRewritten[*begin] = std::move(text);
        return true;
    }
    for (std::string& added : known.Added)
        if (SameName(KeyOf(added), key)) {
            added = std::move(text);
            return true;
        }
    // A section the file lacks goes at its end, spelled as first written.
    if (!known.InText && known.Added.empty()) {
        known.Name = section;
        known.AppendOrder = FAppended++;
    }
    if (!known.InText || known.InsertAt == FText.size()) EndLastLine();
    known.Added.push_back(std::move(text));
    return true;
}

void TIniFile::EndLastLine()
{
    if (!FLastLineEnd.empty() || FText.empty() || FText.back() == '\n') return;
    // A CR of its own at the very end belongs to the text; a plain LF after
    // it would turn it into a CRLF line end when the file is read again.
    const size_t lf = FText.rfind('\n');
    const uint32_t begin = static_cast<uint32_t>(lf == std::string::npos ? 0 : lf + 1);
    const auto rewritten = FRewritten.find(begin);
    const char last = rewritten != FRewritten.end() ? rewritten->second.back() : FText.back();
    FLastLineEnd = last == '\r' ? CrLf : FNewEol;
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    return WriteString(section, key, std::to_string(value));
}

std::string TIniFile::Bytes() const
{
    // What the writes change, in the order of the text: a rewritten key
    // line takes the place of the old one's text, keeping its line end;
    // keys added to a section of the text go after its last non-blank line.
    struct TSplice {
        size_t At;
        size_t Skip;
        const std::string* Line; // a rewritten line
        const TSection* Section; // or the keys added to a section
    };
    std::vector<TSplice> splices;
    std::vector<const TSection*> appended;
    size_t total = (FBom ? Bom.size() : 0) + FText.size() + 2;
    for (const auto& [begin, line] : FRewritten) {
        splices.push_back({begin, ParseLine(FText, begin).End - begin, &line, nullptr});
        total += line.size();
    }
    for (const TSection& section : FSections) {
        if (section.Added.empty()) continue;
        if (section.InText)
            splices.push_back({section.InsertAt, 0, nullptr, &section});
        else
            appended.push_back(&section);
        total += section.Name.size() + 4;
        for (const std::string& line : section.Added) total += line.size() + 2;
    }
    std::sort(splices.begin(), splices.end(),
        [](const TSplice& a, const TSplice& b) { return a.At != b.At ? a.At < b.At : a.Section && !b.Section; });
    std::sort(appended.begin(), appended.end(),
        [](const TSection* a, const TSection* b) { return a->AppendOrder < b->AppendOrder; });

    std::string out;
    out.reserve(total);
    if (FBom) out.append(Bom);
    // The line end a last line without one took when lines were added after it.
    std::string_view lastLineEnd = FLastLineEnd;
    auto addLines = [&](const TSection& section, size_t at) {
        if (at == FText.size()) out.append(std::exchange(lastLineEnd, std::string_view()));
        for (const std::string& line : section.Added) out.append(line).append(FNewEol);
    };

    size_t pos = 0;
    for (const TSplice& splice : splices) {
        out.append(FText, pos, splice.At - pos);
        pos = splice.At + splice.Skip;
        if (splice.Line)
            out.append(*splice.Line);
        else
            addLines(*splice.Section, splice.At);
    }
    out.append(FText, pos);
    for (const TSection* section : appended) {
        out.append(std::exchange(lastLineEnd, std::string_view()));
        out.append("[").append(section->Name).append("]").append(FNewEol);
        addLines(*section, std::string::npos);
    }
    return out;
}

} // namespace zorvik
