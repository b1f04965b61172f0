#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/filereason.h"

namespace zorvik {

struct TFileRead {
    enum class TStatus { Read, Missing, Failed };
    TStatus Status = TStatus::Missing;
    std::string Bytes;
    std::string Reason; // why, when Failed
};

// The whole file, following symbolic links. A file that is not there (nor
// the directory it would be in, nor the target of a link) is Missing, not
// Failed. Anything else that stops the read is Failed: no permission, a
// directory, a FIFO, device or socket (opened so that nothing can block, and
// never read), a link loop, an I/O error, a file beyond MaxFileBytes.
TFileRead ReadFileBytes(const std::filesystem::path& path);

// Larger settings files are refused rather than read into memory. No file
// the game writes comes anywhere near this (it writes well under 1 KiB), and
// a file of any shape up to it opens in well under a second and a few times
// its size in memory (the benchmarks BM_OpenSettings and BM_SaveSettings).
inline constexpr std::uintmax_t MaxFileBytes = 16u * 1024 * 1024;

// The reason given for a file beyond MaxFileBytes.
std::string TooLargeReason();

struct TFileUpdate {
    enum class TStatus { Done, ReadFailed, WriteFailed };
    TStatus Status = TStatus::Done;
    std::string Reason; // why, unless Done
    // The file is as it was before the update: nothing was renamed over it.
    // Always so unless Done, but for the one case described below.
    bool Kept = true;
    // Unless Kept: where the file of the other save that this one displaced
    // is now, and whether that is under OtherCopyName() beside the file,
    // where no clean-up removes it, or still under the temporary name.
    std::filesystem::path OtherCopy = {};
    bool OtherCopySetAside = false;
};

// Rewrites the file from its present content, all or nothing.
//
// A symbolic link is followed (through any chain of links) and its target is
// replaced, in the target's own directory; the link itself stays. A dangling
// link gets its target created. Directories missing on the way are created,
// readable by their owner only, as is the custom for configuration.
//
// While the directory is locked against other copies of the game, the file
// is read as ReadFileBytes() reads it (an empty text when Missing) and
// `edit` turns that into the new content. Unless the read failed, the new
// content goes to a fresh file in the same directory, is flushed to disk and
// only then renamed over the old file, whose permissions it takes over. On
// any failure the old file is untouched and the fresh file is gone; running
// out of memory on the way is such a failure.
//
// No version of the file that another save put in place after the read is
// replaced. A copy that waited too long for the lock saves without it, and
// the copy holding it may be slow, so just before the rename the file must
// still be the one that was read (device, inode, size, modification time),
// or still be missing; if it is not, it is read and edited again, up to
// MaxSaveAttempts times, and then the update fails with KeptChanging.
// The rename itself is an exchange of the two files, and the old one is
// looked at once more: should another save have landed between the check
// and the exchange, its file is exchanged straight back and the edit done
// again. Only when exchanging it back fails is Kept false: this update's
// content is then in place (WriteFailed all the same, for the other save's
// sake), and the other save's file is moved to OtherCopyName(), which no
// clean-up removes; should even that fail, OtherCopy is its temporary name.
// A file that was removed between the check and the exchange is read and
// edited again, as for any other change. A file system that cannot
// exchange gets a plain rename after the check.
//
// Temporary files that an earlier save left behind when it was killed are
// removed on the way, once the process that wrote them has ended.
TFileUpdate UpdateFileBytes(
    const std::filesystem::path& path, const std::function<std::string(std::string&& current)>& edit);

inline constexpr int MaxSaveAttempts = 10;

// How a temporary file of a save of `target` is named: hidden, with the
// writer's process id and a counter, ".Zorvik.ini.tmp.<pid>.<n>".
std::string TempFilePrefix(const std::filesystem::path& target);

// Where another save's file that could not go back into its place is kept:
// beside the file, "Zorvik.ini.other-copy-<n>", the first free n from 1.
std::string OtherCopyName(const std::filesystem::path& target, int n);

} // namespace zorvik
