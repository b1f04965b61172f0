#include "inifile.h"

#include <algorithm>

namespace zorvik {

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view Lf = "\n";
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

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool IsTrimmedName(std::string_view name)
{
    return !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()) && !HasLineBreak(name);
}

} // namespace

TIniFile::TIniFile(std::string_view bytes)
{
    FBom = bytes.substr(0, Bom.size()) == Bom;
    size_t pos = FBom ? Bom.size() : 0;
    bool eolChosen = false;
    while (pos < bytes.size()) {
        size_t lf = bytes.find('\n', pos);
        if (lf == std::string_view::npos) {
            FLines.push_back(Parse(std::string(bytes.substr(pos)), ""));
            break;
        }
        bool crlf = lf > pos && bytes[lf - 1] == '\r';
        size_t end = crlf ? lf - 1 : lf;
        std::string_view eol = crlf ? CrLf : Lf;
        if (!eolChosen) {
            FNewEol = eol;
            eolChosen = true;
        }
        FLines.push_back(Parse(std::string(bytes.substr(pos, end - pos)), eol));
        pos = lf + 1;
    }
}

TIniFile::TLine TIniFile::Parse(std::string text, std::string_view eol)
{
    TLine line;
    line.Text = std::move(text);
    line.Eol = eol;
    std::string_view t = line.Text;
    size_t first = 0;
    while (first < t.size() && IsBlank(t[first])) ++first;
    if (first == t.size() || t[first] == ';') return line;
    if (t[first] == '[') {
        size_t close = t.find(']', first + 1);
        if (close != std::string_view::npos) {
            line.Kind = TKind::Section;
            Trim(t, first + 1, close, line.NameBegin, line.NameSize);
            return line;
        }
    }
    size_t eq = t.find('=', first);
    if (eq == std::string_view::npos) return line;
    line.Kind = TKind::Key;
    Trim(t, first, eq, line.NameBegin, line.NameSize);
    Trim(t, eq + 1, t.size(), line.ValueBegin, line.ValueSize);
    return line;
}

size_t TIniFile::FindKey(std::string_view section, std::string_view key) const
{
    bool inSection = false;
    for (size_t i = 0; i < FLines.size(); ++i) {
        const TLine& line = FLines[i];
        if (line.Kind == TKind::Section)
            inSection = SameName(line.Name(), section);
        else if (inSection && line.Kind == TKind::Key && SameName(line.Name(), key))
            return i;
    }
    return std::string::npos;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    size_t i = FindKey(section, key);
    return std::string(i == std::string::npos ? defaultValue : FLines[i].Value());
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    size_t i = FindKey(section, key);
    if (i == std::string::npos) return defaultValue;
    std::string_view v = FLines[i].Value();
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

void TIniFile::EndLastLine()
{
    if (FLines.empty() || !FLines.back().Eol.empty()) return;
    // A CR of its own at the very end belongs to the text; a plain LF after
    // it would turn it into a CRLF line end when the file is read again.
    TLine& last = FLines.back();
    last.Eol = (!last.Text.empty() && last.Text.back() == '\r') ? CrLf : FNewEol;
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

    size_t existing = FindKey(section, key);
    if (existing != std::string::npos) {
        std::string_view eol = FLines[existing].Eol;
        FLines[existing] = Parse(std::move(text), eol);
        return true;
    }

    // After the last non-blank line of the first section of that name, so
    // that blank lines separating it from the next section stay in between.
    size_t insertAt = std::string::npos;
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (FLines[i].Kind != TKind::Section || !SameName(FLines[i].Name(), section)) continue;
        insertAt = i + 1;
        for (size_t j = i + 1; j < FLines.size() && FLines[j].Kind != TKind::Section; ++j) {
            std::string_view t = FLines[j].Text;
            if (std::any_of(t.begin(), t.end(), [](char c) { return !IsBlank(c); })) insertAt = j + 1;
        }
        break;
    }

    if (insertAt == std::string::npos) {
        EndLastLine();
        std::string header;
        header.append("[").append(section).append("]");
        FLines.push_back(Parse(std::move(header), FNewEol));
        FLines.push_back(Parse(std::move(text), FNewEol));
        return true;
    }
    if (insertAt == FLines.size()) EndLastLine();
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt), Parse(std::move(text), FNewEol));
    return true;
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    return WriteString(section, key, std::to_string(value));
}

std::string TIniFile::Bytes() const
{
    size_t total = FBom ? Bom.size() : 0;
    for (const TLine& line : FLines) total += line.Text.size() + line.Eol.size();
    std::string out;
    out.reserve(total);
    if (FBom) out.append(Bom);
    for (const TLine& line : FLines) out.append(line.Text).append(line.Eol);
    return out;
}

} // namespace zorvik
