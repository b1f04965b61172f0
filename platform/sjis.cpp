#include "sjis.h"

#include <cerrno>
#include <iconv.h>

namespace zorvik {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementSjis = "?";

// Opening a converter costs far more than converting a name, so each thread
// keeps its own pair.
class TConverter {
public:
    TConverter(const char* to, const char* from) : Cd(iconv_open(to, from)) {}
    ~TConverter()
    {
        if (Cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(Cd);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    // Converts the whole input; each piece the codec rejects is skipped and
    // `replacement` written in its place. `skip` tells how long that piece
    // is, given the rest of the input.
    std::string Run(std::string_view in, std::string_view replacement,
                    size_t (*skip)(const char*, size_t))
    {
        std::string out;
        if (Cd == reinterpret_cast<iconv_t>(-1)) {
            for (size_t i = 0; i < in.size(); ++i)
                out += replacement;
            return out;
        }
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 3 / 2 + 4);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(Cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            out += replacement;
            size_t n = skip(src, srcLeft);
            src += n;
            srcLeft -= n;
            iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(Cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    iconv_t Cd;
};

size_t SkipByte(const char*, size_t)
{
    return 1;
}

// A character Shift-JIS lacks gives one "?", not one per UTF-8 byte.
size_t SkipUtf8Char(const char* p, size_t left)
{
    size_t n = 1;
    while (n < left && n < 4 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// A UTF-8 character whose code point lies below 0x20, is DEL, or is a C1
// control (U+0080 … U+009F, encoded as C2 80 … C2 9F).
bool HasControl(std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < utf8.size()) {
            auto d = static_cast<unsigned char>(utf8[i + 1]);
            if (d >= 0x80 && d <= 0x9F)
                return true;
        }
    }
    return false;
}

} // namespace

std::string Utf8ToSjis(std::string_view utf8)
{
    thread_local TConverter toSjis("CP932", "UTF-8");
    return toSjis.Run(utf8, kReplacementSjis, SkipUtf8Char);
}

std::string SjisToUtf8(std::string_view sjis)
{
    thread_local TConverter toUtf8("UTF-8", "CP932");
    return toUtf8.Run(sjis, kReplacementUtf8, SkipByte);
}

bool SjisCanHold(std::string_view utf8)
{
    // A character Shift-JIS lacks, or a byte that is not UTF-8, turns into
    // "?" on the way out, so the text cannot come back equal.
    return !HasControl(utf8) && SjisToUtf8(Utf8ToSjis(utf8)) == utf8;
}

} // namespace zorvik
