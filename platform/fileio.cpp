#include "platform/fileio.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <dirent.h>

namespace zorvik {

namespace {

// Closes the descriptor on every way out of a function.
class TFd {
public:
    explicit TFd(int fd)
        : FFd(fd)
    {
    }
    ~TFd()
    {
        if (FFd >= 0) ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return FFd; }
    // Closes now, so that a failed close can be reported; 0 or an errno.
    int Close()
    {
        int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int FFd;
};

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

TFileRead Failed(std::string reason)
{
    TFileRead result;
    result.Status = TFileRead::TStatus::Failed;
    result.Reason = std::move(reason);
    return result;
}

// Where the bytes of `path` really live: its chain of symbolic links
// followed to the end, which need not exist. Links in the directories on
// the way need no resolving: the system follows those for every access.
std::filesystem::path FollowLinks(std::filesystem::path path, int& error)
{
    error = 0;
    // The system's own limit on links in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
        std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec) {
            error = ec.value();
            return path;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = ELOOP;
    return path;
}

// Creates `dir` and every missing directory above it, each with mode 0700:
// a settings folder is nobody else's business. 0 or an errno.
int CreatePrivateDirectories(const std::filesystem::path& dir)
{
    struct stat st { };
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    const std::filesystem::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir)
        if (int error = CreatePrivateDirectories(parent)) return error;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    return 0;
}

// Holds an advisory lock on a directory while a save reads, merges and
// replaces a file in it, so that two copies of the game closing at the same
// moment take turns. A copy that cannot get the lock within a few seconds
// (a hung one, or a file system without locks) saves all the same: a late
// save is better than a lost one, and the check before each rename keeps
// either copy from burying the other's save.
class TDirLock {
public:
    explicit TDirLock(const std::filesystem::path& dir)
        : FFd(OpenDir(dir))
    {
        if (FFd.Get() < 0) return;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::flock(FFd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    int DirFd() const { return FFd.Get(); }

private:
    // A folder that may be written but not listed still takes the file,
    // only without the lock.
    static int OpenDir(const std::filesystem::path& dir)
    {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || errno != EACCES) return fd;
        return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    TFd FFd; // closing it releases the lock
};

// The second at which process `pid` started, from /proc; nothing when the
// system does not tell.
std::optional<long long> ProcessStart(pid_t pid)
{
    auto readAll = [](const std::string& name) {
        std::string text;
        TFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Get() < 0) return text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd.Get(), buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    };
    // Field 22 of /proc/<pid>/stat, counted after the command name, which
    // may itself hold blanks and parentheses.
    const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    size_t at = stat.rfind(')');
    if (at == std::string::npos) return std::nullopt;
    for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
    if (at == std::string::npos) return std::nullopt;
    unsigned long long ticks = 0;
    if (std::from_chars(stat.data() + at + 1, stat.data() + stat.size(), ticks).ec != std::errc()) return std::nullopt;

    const std::string system = readAll("/proc/stat");
    const size_t btime = system.find("\nbtime ");
    long long boot = 0;
    if (btime == std::string::npos
        || std::from_chars(system.data() + btime + 7, system.data() + system.size(), boot).ec != std::errc())
        return std::nullopt;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (perSecond <= 0) return std::nullopt;
    return boot + static_cast<long long>(ticks / static_cast<unsigned long long>(perSecond));
}

// True when the process that wrote a temporary file last changed at
// `written` has ended. A process id in use again by a process that started
// later is not the writer. A process runs one save at a time, so none of
// this process's own saves is under way.
bool WriterGone(pid_t pid, long long written)
{
    if (pid == ::getpid()) return true;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const std::optional<long long> started = ProcessStart(pid);
    return started && *started > written + 1;
}

// Removes what killed saves left in the directory: only files named as the
// game names its temporary files, and only once their writer has ended.
void RemoveStaleTemps(int dirFd, const std::string& prefix)
{
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        // "<pid>.<counter>", digits only.
        const std::string_view rest = name.substr(prefix.size());
        const size_t dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) continue;
        if (rest.find_first_not_of("0123456789.") != std::string_view::npos
            || rest.find('.', dot + 1) != std::string_view::npos)
            continue;
        pid_t pid = 0;
        if (std::from_chars(rest.data(), rest.data() + dot, pid).ec != std::errc() || pid <= 0) continue;
        struct stat st { };
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (WriterGone(pid, st.st_mtim.tv_sec)) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A name no other writer picks: the process id and a counter.
std::string FreshTempName(const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    return prefix + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// What tells one version of a file from the next. A save never changes a
// file in place but puts a new one (a new inode) in its place; an editor
// that writes in place changes the size or the time of the last change.
struct TVersion {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    mode_t Mode = 0; // not part of the version: a new file takes it over
};

bool SameVersion(const TVersion& a, const TVersion& b)
{
    if (a.Exists != b.Exists) return false;
    return !a.Exists
        || (a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size && a.Modified.tv_sec == b.Modified.tv_sec
            && a.Modified.tv_nsec == b.Modified.tv_nsec);
}

TVersion VersionOf(const struct stat& st)
{
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_mode};
}

// The version of `name` in `dirFd` as it stands. When it cannot be looked
// at for another reason than its absence, the result matches no version
// that was read, so a save reads again and meets the error there.
TVersion VersionAt(int dirFd, const std::string& name, int flags)
{
    struct stat st { };
    if (::fstatat(dirFd, name.c_str(), &st, flags) == 0) return VersionOf(st);
    if (errno == ENOENT) return {};
    TVersion unknown;
    unknown.Exists = true;
    return unknown;
}

// ReadFileBytes() of `name` in `dirFd`, telling the version that was read.
TFileRead ReadAt(int dirFd, const char* name, TVersion& version)
{
    version = {};
    // Without O_NONBLOCK a FIFO would hold the open until someone writes to
    // it, and a device might wait for its hardware.
    TFd fd(::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return {};
        // A socket refuses to be opened at all.
        struct stat st { };
        if (error == ENXIO && ::fstatat(dirFd, name, &st, 0) == 0 && !S_ISREG(st.st_mode))
            return Failed(std::string(NotRegularFile));
        return Failed(FileReason(error));
    }
    struct stat st { };
    if (::fstat(fd.Get(), &st) != 0) return Failed(FileReason(errno));
    if (S_ISDIR(st.st_mode)) return Failed(FileReason(EISDIR));
    if (!S_ISREG(st.st_mode)) return Failed(std::string(NotRegularFile));
    if (static_cast<std::uintmax_t>(st.st_size) > MaxFileBytes) return Failed(TooLargeReason());

    TFileRead result;
    result.Bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failed(FileReason(errno));
        }
        if (n == 0) break;
        if (result.Bytes.size() + static_cast<size_t>(n) > MaxFileBytes) return Failed(TooLargeReason());
        result.Bytes.append(buffer, static_cast<size_t>(n));
    }
    result.Status = TFileRead::TStatus::Read;
    version = VersionOf(st);
    return result;
}

// The fresh file of one attempt at a save, flushed to disk; gone again
// unless it was renamed over the file.
class TTempFile {
public:
    TTempFile(int dirFd, const std::string& prefix)
        : FDirFd(dirFd)
        , FPrefix(prefix)
    {
    }
    ~TTempFile()
    {
        if (!FName.empty()) ::unlinkat(FDirFd, FName.c_str(), 0);
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    // 0 or an errno. The file takes over the permissions of `old`.
    int Write(std::string_view bytes, const TVersion& old)
    {
        int fdNumber = -1;
        for (int attempt = 0; attempt < 100 && fdNumber < 0; ++attempt) {
            FName = FreshTempName(FPrefix);
            fdNumber = ::openat(FDirFd, FName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fdNumber < 0 && errno != EEXIST) break;
        }
        if (fdNumber < 0) {
            const int error = errno;
            FName.clear();
            return error;
        }
        TFd fd(fdNumber);
        // Keeping the old permissions is a courtesy; the content matters more.
        if (old.Exists) (void)::fchmod(fd.Get(), old.Mode & 07777);
        if (int error = WriteAll(fd.Get(), bytes)) return error;
        // Only content that is on the disk may take the old file's place.
        if (::fsync(fd.Get()) != 0) return errno;
        return fd.Close();
    }
    const std::string& Name() const { return FName; }
    // Renamed over the file: the name is the file's now.
    void Release() { FName.clear(); }

private:
    int FDirFd;
    std::string FPrefix;
    std::string FName;
};

// Whether the file system cannot rename with the flags asked for.
bool CannotExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

struct TReplace {
    enum class TStatus { Replaced, Changed, Failed };
    TStatus Status;
    int Error = 0;
    bool Kept = true;
    std::string OtherCopy = {}; // where another save's file went, unless Kept
    bool SetAside = false;      // under a name of its own
};

// Moves another save's file, which could not go back into its place, from
// the temporary name (which the clean-up of a later save would remove once
// this process has ended) to a name of its own beside the file, the first
// free of "<name>.other-copy-1", "-2", and so on. Empty when it stays where
// it is.
std::string SetAside(int dirFd, const std::string& tempName, const std::string& targetName)
{
    for (int n = 1; n <= 100; ++n) {
        std::string name = OtherCopyName(targetName, n);
        if (::renameat2(dirFd, tempName.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return name;
        if (errno != EEXIST) break;
    }
    return {};
}

// Puts the fresh file in the place of `targetName`, provided that the file
// there is still the version `read` that the content was made from.
TReplace Replace(int dirFd, TTempFile& temp, const std::string& targetName, const TVersion& read)
{
    using TStatus = TReplace::TStatus;
    if (!SameVersion(VersionAt(dirFd, targetName, 0), read)) return {TStatus::Changed};
    const char* tempName = temp.Name().c_str();
    if (!read.Exists) {
        // Another save may create the file meanwhile: not overwritten.
        if (::renameat2(dirFd, tempName, dirFd, targetName.c_str(), RENAME_NOREPLACE) == 0) {
            temp.Release();
            return {TStatus::Replaced};
        }
        if (errno == EEXIST) return {TStatus::Changed};
        if (!CannotExchange(errno)) return {TStatus::Failed, errno};
    } else if (::renameat2(dirFd, tempName, dirFd, targetName.c_str(), RENAME_EXCHANGE) == 0) {
        // The old file is under the temporary name now, and goes with it.
        if (SameVersion(VersionAt(dirFd, tempName, AT_SYMLINK_NOFOLLOW), read)) return {TStatus::Replaced};
        // Another save landed between the check and the exchange: its file
        // goes straight back, and this save merges again.
        if (::renameat2(dirFd, tempName, dirFd, targetName.c_str(), RENAME_EXCHANGE) == 0) return {TStatus::Changed};
        const int error = errno;
        // Its file is kept rather than removed with the temporary file.
        std::string setAside = SetAside(dirFd, temp.Name(), targetName);
        const bool moved = !setAside.empty();
        TReplace failed{TStatus::Failed, error, false, moved ? std::move(setAside) : temp.Name(), moved};
        temp.Release();
        return failed;
    } else if (errno == ENOENT) {
        // The file was removed after the check: the next try finds it missing.
        return {TStatus::Changed};
    } else if (!CannotExchange(errno)) {
        return {TStatus::Failed, errno};
    }
    // A file system without exchange: the check above is all there is.
    if (::renameat(dirFd, tempName, dirFd, targetName.c_str()) != 0) return {TStatus::Failed, errno};
    temp.Release();
    return {TStatus::Replaced};
}

TFileUpdate ReadFailedUpdate(std::string reason)
{
    return {TFileUpdate::TStatus::ReadFailed, std::move(reason)};
}

TFileUpdate WriteFailedUpdate(std::string reason, bool kept = true)
{
    return {TFileUpdate::TStatus::WriteFailed, std::move(reason), kept};
}

TFileUpdate Update(const std::filesystem::path& path, const std::function<std::string(std::string&& current)>& edit)
{
    int linkError = 0;
    const std::filesystem::path target = FollowLinks(path, linkError);
    if (linkError) return ReadFailedUpdate(FileReason(linkError));
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    if (int error = CreatePrivateDirectories(dir)) return WriteFailedUpdate(FileReason(error));

    const TDirLock lock(dir);
    if (lock.DirFd() < 0) return WriteFailedUpdate(FileReason(errno));
    const std::string prefix = TempFilePrefix(target);
    RemoveStaleTemps(lock.DirFd(), prefix);
    const std::string targetName = target.filename().string();

    for (int attempt = 1;; ++attempt) {
        TVersion read;
        TFileRead current = ReadAt(lock.DirFd(), targetName.c_str(), read);
        if (current.Status == TFileRead::TStatus::Failed) return ReadFailedUpdate(current.Reason);
        TTempFile temp(lock.DirFd(), prefix);
        if (int error = temp.Write(edit(std::move(current.Bytes)), read)) return WriteFailedUpdate(FileReason(error));
        const TReplace replace = Replace(lock.DirFd(), temp, targetName, read);
        switch (replace.Status) {
        case TReplace::TStatus::Replaced:
            // Makes the rename itself durable. The new content is in place
            // whatever happens here, and some file systems refuse fsync on a
            // directory, so a failure is not reported.
            (void)::fsync(lock.DirFd());
            return {};
        case TReplace::TStatus::Failed:
            if (!replace.Kept) {
                // This save's file is in place all the same.
                (void)::fsync(lock.DirFd());
                TFileUpdate update = WriteFailedUpdate(FileReason(replace.Error), false);
                update.OtherCopy = dir / replace.OtherCopy;
                update.OtherCopySetAside = replace.SetAside;
                return update;
            }
            return WriteFailedUpdate(FileReason(replace.Error));
        case TReplace::TStatus::Changed: break;
        }
        if (attempt == MaxSaveAttempts) return WriteFailedUpdate(std::string(KeptChanging));
    }
}

} // namespace

std::string TooLargeReason()
{
    return FileReason(EFBIG) + "（読み込めるのは " + std::to_string(MaxFileBytes / (1024 * 1024)) + " MiB までです）";
}

std::string TempFilePrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".tmp.";
}

std::string OtherCopyName(const std::filesystem::path& target, int n)
{
    return target.filename().string() + ".other-copy-" + std::to_string(n);
}

TFileRead ReadFileBytes(const std::filesystem::path& path)
{
    TVersion version;
    return ReadAt(AT_FDCWD, path.c_str(), version);
}

TFileUpdate UpdateFileBytes(
    const std::filesystem::path& path, const std::function<std::string(std::string&& current)>& edit)
{
    // Whatever could not be held in memory stops the save before anything
    // was renamed: the temporary file of the attempt goes with the stack.
    try {
        return Update(path, edit);
    } catch (const std::bad_alloc&) {
        return WriteFailedUpdate(FileReason(ENOMEM));
    }
}

} // namespace zorvik
