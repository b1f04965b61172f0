#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// The bytes of one INI file, read and edited in memory.
//
// Reading: section and key names match without regard to ASCII letter case;
// a section line is "[name]" (blanks allowed around it and around the name,
// anything after "]" ignored); a key line is "key=value", the key being the
// text before the first "=" and the value the text after it, both with
// blanks (space, tab) at either end removed. Lines starting with ";" are
// comments. Lines above the first section belong to no section and are
// never found. When a key occurs more than once, the first one counts.
// Quotes have no meaning: they are part of the value.
//
// Writing a key rewrites its line as "key=value", or adds that line after
// the last non-blank line of its section, adding the section at the end of
// the file when there is none. Every other line keeps its bytes. The file's
// line ends are kept: CRLF when its first line ends so, LF otherwise (and
// for new files). A UTF-8 byte-order mark at the start, as some editors
// write, is no part of the first line and stays where it is.
//
// Cost: the text is kept as one block, as read. The first look into a
// section goes once through the text and keeps, for that section only, a
// small entry per key line; blank lines, comments and other sections cost
// nothing beyond their bytes. Writes are kept beside the text and spliced
// in by Bytes(), so no write moves the rest of the file. Texts beyond
// 4 GiB are refused with std::bad_alloc, as too large to hold.
class TIniFile {
public:
    TIniFile() = default;
    explicit TIniFile(std::string_view bytes);
    explicit TIniFile(std::string&& bytes);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The default unless the value is a whole decimal number (optional sign,
    // digits only) within the signed 32-bit range.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

    // False, and nothing changes, when the names or the value could not be
    // read back as given: a section or key that is empty, has blanks at
    // either end or a line break, a section with "]" or a key with "=" or
    // starting with "[" or ";", a value with a line feed or ending in a
    // carriage return (which would join the line end). A carriage return
    // inside a value reads back as it was.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int32_t value);

    std::string Bytes() const;

private:
    // One key line of the text: where it starts, and a hash of its key in
    // lower case, so that a key is looked up without reading every line.
    struct TKeyEntry {
        uint32_t Hash;
        uint32_t Begin;
    };

    // What is known of one section name: its key lines in the text, where a
    // new key goes, and the lines written into it that the text lacks.
    struct TSection {
        std::string Name;
        // The key lines in groups by the first bits of their hash, each
        // group in the order of the text; Groups tells where each starts,
        // and where the last ends.
        std::vector<TKeyEntry> Keys;
        std::vector<uint32_t> Groups;
        int GroupBits = 0;
        bool InText = false; // a section of that name is in the text
        size_t InsertAt = 0; // after the last non-blank line of the first one
        std::vector<std::string> Added;
        size_t AppendOrder = 0; // among sections added at the end, when not InText
    };

    void Init();
    TSection& SectionFor(std::string_view name) const;
    void IndexSection(TSection& section) const;
    static void GroupKeys(TSection& section);
    static size_t GroupOf(const TSection& section, uint32_t hash);
    // The line of `key` as it now stands, without its line end: from the
    // text, rewritten, or added.
    std::optional<std::string_view> FindLine(std::string_view section, std::string_view key) const;
    // Where the first key line `key` of `section` starts in the text.
    std::optional<uint32_t> FindInText(const TSection& section, std::string_view key) const;
    // Gives a last line without a line end one, before a line goes after it.
    void EndLastLine();

    std::string FText; // the file after its byte-order mark, as read
    std::string_view FNewEol = "\n";
    bool FBom = false;
    mutable std::deque<TSection> FSections;     // built as sections are asked for
    std::map<uint32_t, std::string> FRewritten; // key lines of the text written anew
    size_t FAppended = 0;                       // sections added at the end so far
    std::string_view FLastLineEnd;              // given to a last line that had none
};

} // namespace zorvik
