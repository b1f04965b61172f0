#include "platform/sjis.h"

#include <cerrno>
#include <iconv.h>
#include <utility>

namespace zorvik {

namespace {

constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view ReplacementSjis = "?";

// Opening a converter costs far more than converting a name, so each thread
// keeps its own pair.
class TConverter {
public:
    TConverter(const char* to, const char* from)
        : FCd(iconv_open(to, from))
    {
    }
    ~TConverter()
    {
        if (FCd != reinterpret_cast<iconv_t>(-1)) iconv_close(FCd);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    // Converts the whole input; each piece the codec rejects is skipped and
    // `replacement` written in its place. `skip` tells how long that piece
    // is, given the rest of the input.
    std::string Run(std::string_view in, std::string_view replacement, size_t (*skip)(const char*, size_t))
    {
        std::string out;
        if (FCd == reinterpret_cast<iconv_t>(-1)) {
            for (size_t i = 0; i < in.size(); ++i) out += replacement;
            return out;
        }
        iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 3 / 2 + 4);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(FCd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            out += replacement;
            size_t n = skip(src, srcLeft);
            src += n;
            srcLeft -= n;
            iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(FCd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    iconv_t FCd;
};

size_t SkipByte(const char*, size_t)
{
    return 1;
}

// A character Shift-JIS lacks gives one "?", not one per UTF-8 byte.
size_t SkipUtf8Char(const char* p, size_t left)
{
    size_t n = 1;
    while (n < left && n < 4 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// A UTF-8 character whose code point lies below 0x20, is DEL, or is a C1
// control (U+0080 … U+009F, encoded as C2 80 … C2 9F).
bool HasControl(std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < utf8.size()) {
            auto d = static_cast<unsigned char>(utf8[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return true;
        }
    }
    return false;
}

// The characters Shift-JIS (code page 932) stores under a code point of its
// own: each reads back from the file as its stand-in. The yen sign and the
// overline are stored as the single bytes 5C and 7E, which read back as the
// backslash and the tilde: files holding those bytes have always read so,
// and still do.
constexpr std::pair<char32_t, char32_t> LookAlikes[] = {
    {U'\u00A5', U'\\'},     // yen sign → backslash (byte 5C)
    {U'\u203E', U'~'},      // overline → tilde (byte 7E)
    {U'\u301C', U'\uFF5E'}, // wave dash → full-width tilde
    {U'\u2212', U'\uFF0D'}, // minus sign → full-width hyphen-minus
    {U'\u2016', U'\u2225'}, // double vertical line → parallel to
    {U'\u2014', U'\u2015'}, // em dash → horizontal bar
    {U'\u00A2', U'\uFFE0'}, // cent → full-width cent
    {U'\u00A3', U'\uFFE1'}, // pound → full-width pound
    {U'\u00AC', U'\uFFE2'}, // not sign → full-width not sign
};

// One UTF-8 character at the front of `text`: its code point and length in
// bytes; a malformed sequence gives code point 0xFFFFFFFF and length 1.
std::pair<char32_t, size_t> NextChar(std::string_view text)
{
    constexpr char32_t bad = 0xFFFFFFFF;
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length;
    char32_t cp;
    if (lead < 0x80) return {lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else
        return {bad, 1};
    if (text.size() < length) return {bad, 1};
    for (size_t i = 1; i < length; ++i) {
        const auto trail = static_cast<unsigned char>(text[i]);
        if ((trail & 0xC0) != 0x80) return {bad, 1};
        cp = (cp << 6) | (trail & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {bad, 1};
    return {cp, length};
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsLineBreak(char32_t cp)
{
    return cp == '\n' || cp == '\r' || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

bool IsControl(char32_t cp)
{
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
}

} // namespace

std::string Utf8ToSjis(std::string_view utf8)
{
    thread_local TConverter toSjis("CP932", "UTF-8");
    return toSjis.Run(utf8, ReplacementSjis, SkipUtf8Char);
}

std::string SjisToUtf8(std::string_view sjis)
{
    thread_local TConverter toUtf8("UTF-8", "CP932");
    return toUtf8.Run(sjis, ReplacementUtf8, SkipByte);
}

TSjisFit FitToSjis(std::string_view utf8)
{
    TSjisFit fit;
    // Most names need nothing, and one round trip says so: a look-alike
    // would not come back as it went.
    if (SjisCanHold(utf8)) {
        fit.Text = utf8;
        return fit;
    }
    fit.Text.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const auto [cp, length] = NextChar(utf8.substr(at));
        const std::string_view piece = utf8.substr(at, length);
        at += length;
        if (IsLineBreak(cp)) {
            fit.Changed = true;
            break;
        }
        char32_t kept = cp;
        for (const auto& [from, to] : LookAlikes)
            if (cp == from) kept = to;
        if (kept != cp) {
            AppendUtf8(fit.Text, kept);
            fit.Changed = true;
        } else if (cp != 0xFFFFFFFF && !IsControl(cp) && SjisCanHold(piece)) {
            fit.Text += piece;
        } else {
            fit.Changed = true;
            if (cp == 0xFFFFFFFF)
                fit.Dropped += ReplacementUtf8;
            else if (!IsControl(cp))
                fit.Dropped += piece;
        }
    }
    return fit;
}

bool SjisCanHold(std::string_view utf8)
{
    // A character Shift-JIS lacks, or a byte that is not UTF-8, turns into
    // "?" on the way out, so the text cannot come back equal.
    return !HasControl(utf8) && SjisToUtf8(Utf8ToSjis(utf8)) == utf8;
}

} // namespace zorvik
