#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik {

struct TFileRead {
    enum class TStatus { Read, Missing, Failed };
    TStatus Status = TStatus::Missing;
    std::string Bytes;
    std::string Reason;  // the system's reason when Failed
};

// The whole file. A file that is not there (nor the directory it would be
// in) is Missing, not Failed; anything
// else that stops the read (no permission, a directory, an I/O error, a file
// beyond kMaxFileBytes) is Failed.
TFileRead ReadFileBytes(const std::filesystem::path& path);

// Larger settings files are refused rather than read into memory: no file
// the game writes comes anywhere near this.
inline constexpr std::uintmax_t kMaxFileBytes = 64u * 1024 * 1024;

// Replaces the file's content with `bytes`, all or nothing: the new content
// goes to a fresh file in the same directory, is flushed to disk and then
// renamed over the old file, whose permissions it takes over. Missing
// directories on the way are created. Returns the empty text on success,
// otherwise the system's reason; the old file is then untouched and the
// fresh file removed.
std::string ReplaceFileBytes(const std::filesystem::path& path, std::string_view bytes);

} // namespace zorvik
