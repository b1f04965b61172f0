#pragma once

#include <cstddef>
#include <cstdint>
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
// blanks (space, tab) at either end removed. FLines starting with ";" are
// comments. FLines above the first section belong to no section and are
// never found. When a key occurs more than once, the first one counts.
// Quotes have no meaning: they are part of the value.
//
// Writing a key rewrites its line as "key=value", or adds that line after
// the last non-blank line of its section, adding the section at the end of
// the file when there is none. Every other line keeps its bytes. The file's
// line ends are kept: CRLF when its first line ends so, LF otherwise (and
// for new files). A UTF-8 byte-order mark at the start, as some editors
// write, is no part of the first line and stays where it is.
class TIniFile {
public:
    TIniFile() = default;
    explicit TIniFile(std::string_view bytes);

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
    enum class TKind : uint8_t { Other, Section, Key };

    struct TLine {
        std::string Text;     // without its line end
        std::string_view Eol; // "\r\n", "\n" or "" for a last line without one
        TKind Kind = TKind::Other;
        // Section name or key, and the value, as offsets into Text.
        size_t NameBegin = 0;
        size_t NameSize = 0;
        size_t ValueBegin = 0;
        size_t ValueSize = 0;

        std::string_view Name() const { return std::string_view(Text).substr(NameBegin, NameSize); }
        std::string_view Value() const { return std::string_view(Text).substr(ValueBegin, ValueSize); }
    };

    static TLine Parse(std::string text, std::string_view eol);
    // Index of the first key line `key` in a section `section`, or npos.
    size_t FindKey(std::string_view section, std::string_view key) const;
    void EndLastLine();

    std::vector<TLine> FLines;
    std::string_view FNewEol = "\n";
    bool FBom = false;
};

} // namespace zorvik
