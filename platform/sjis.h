#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// The records file keeps names as Shift-JIS (code page 932) bytes, as the
// game always has; inside the program every text is UTF-8.

// Characters that Shift-JIS cannot hold, and bytes that are not UTF-8,
// become "?".
std::string Utf8ToSjis(std::string_view utf8);

// Bytes that are not valid Shift-JIS become U+FFFD, one per bad byte.
std::string SjisToUtf8(std::string_view sjis);

// True when `utf8` is valid UTF-8, has no control characters (below 0x20,
// DEL, or C1) and every character comes back unchanged from a round trip
// through Shift-JIS. The empty text qualifies.
bool SjisCanHold(std::string_view utf8);

} // namespace zorvik
