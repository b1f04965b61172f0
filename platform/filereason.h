#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// Why the settings file could not be read or saved, in words for the
// player: the errors a player can do something about have their own
// sentence (no space, no permission, a read-only disk, a folder in the
// way, a loop of links, a file too large, a disk error), and any other
// error says so with the system's own text in parentheses.
std::string FileReason(int error);

// The reasons that are no error of the system.
inline constexpr std::string_view NotRegularFile = "通常のファイルではありません";
inline constexpr std::string_view KeptChanging = "ほかのプログラムがファイルを書き換え続けています";

} // namespace zorvik
