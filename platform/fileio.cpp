#include "fileio.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zorvik {

namespace {

std::string ReasonFor(int error)
{
    return std::system_category().message(error);
}

// Closes the descriptor on every way out of a function.
class TFd {
public:
    explicit TFd(int fd) : Fd(fd) {}
    ~TFd()
    {
        if (Fd >= 0) ::close(Fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return Fd; }
    // Closes now, so that a failed close can be reported; 0 or an errno.
    int Close()
    {
        int fd = Fd;
        Fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int Fd;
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

// A name no other writer picks: the process id and a counter, hidden with
// a leading dot so that a file left by a crash does not get in the way.
std::filesystem::path FreshSibling(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    std::string name = "." + path.filename().string() + ".tmp." + std::to_string(::getpid())
        + "." + std::to_string(counter++);
    return path.parent_path() / name;
}

} // namespace

TFileRead ReadFileBytes(const std::filesystem::path& path)
{
    TFileRead result;
    auto fail = [&result](int error) {
        result.Status = TFileRead::TStatus::Failed;
        result.Reason = ReasonFor(error);
        result.Bytes.clear();
        return result;
    };
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return result;
        return fail(errno);
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes)
        return fail(EFBIG);
    if (S_ISREG(st.st_mode)) result.Bytes.reserve(static_cast<size_t>(st.st_size));

    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) break;
        if (result.Bytes.size() + static_cast<size_t>(n) > kMaxFileBytes) return fail(EFBIG);
        result.Bytes.append(buffer, static_cast<size_t>(n));
    }
    result.Status = TFileRead::TStatus::Read;
    return result;
}

std::string ReplaceFileBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) return ec.message();
    }

    struct stat old {};
    bool hadOld = ::stat(path.c_str(), &old) == 0;

    std::filesystem::path temp;
    int fdNumber = -1;
    int openError = 0;
    for (int attempt = 0; attempt < 100 && fdNumber < 0; ++attempt) {
        temp = FreshSibling(path);
        fdNumber = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        openError = errno;
        if (fdNumber < 0 && openError != EEXIST) break;
    }
    if (fdNumber < 0) return ReasonFor(openError);
    TFd fd(fdNumber);

    auto fail = [&temp](int error) {
        ::unlink(temp.c_str());
        return ReasonFor(error);
    };
    // Keeping the old permissions is a courtesy; the content matters more.
    if (hadOld) (void)::fchmod(fd.Get(), old.st_mode & 07777);
    if (int error = WriteAll(fd.Get(), bytes)) return fail(error);
    if (::fsync(fd.Get()) != 0) return fail(errno);
    if (int error = fd.Close()) return fail(error);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);

    // Makes the rename itself durable. The new content is in place whatever
    // happens here, and some file systems refuse fsync on a directory, so
    // a failure is not reported.
    TFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0) (void)::fsync(dirFd.Get());
    return {};
}

} // namespace zorvik
