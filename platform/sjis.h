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

// A name made fit for the records file, and what had to give way.
struct TSjisFit {
    std::string Text;     // UTF-8
    std::string Dropped;  // UTF-8: the visible characters left out, in order
    bool Changed = false; // anything at all was converted, left out or cut
};

// Turns `utf8` into text that comes back unchanged from the records file.
// A line break ends it. A character that Shift-JIS keeps only under another
// code point takes that form (〜 → ～, − → －, ‖ → ∥, — → ―, ¢ → ￠, £ → ￡,
// ¬ → ￢, and ¥ → \ and ‾ → ~, stored as the bytes 5C and 7E), as it would
// read back. Any other character Shift-JIS cannot hold,
// a control character, or a byte that is not UTF-8 is left out on its own;
// everything else stays.
TSjisFit FitToSjis(std::string_view utf8);

// True when `utf8` is valid UTF-8, has no control characters (below 0x20,
// DEL, or C1) and every character comes back unchanged from a round trip
// through Shift-JIS. The empty text qualifies.
bool SjisCanHold(std::string_view utf8);

} // namespace zorvik
