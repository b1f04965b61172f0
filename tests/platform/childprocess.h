#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing {

// Runs `body` in a forked child and hands back the text it returned, or a
// text starting with "<child" when the child did not end normally.
//
// With `unprivileged` the child runs as an ordinary user: as root it first
// gives `ownedDir` and everything in it to user "nobody" and drops to that
// user, because root reads and writes whatever it likes and permissions
// would show nothing. Any other user already is an ordinary one.
inline std::string InChild(
    const std::filesystem::path& ownedDir, bool unprivileged, const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "<child: no pipe>";
    const pid_t pid = ::fork();
    if (pid < 0) return "<child: no fork>";
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string out;
        if (unprivileged && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) _exit(3);
            std::error_code ec;
            // A fixture left to root would test nothing, so that ends the child.
            if (::lchown(ownedDir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) _exit(6);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(ownedDir, ec))
                if (::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) _exit(6);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                _exit(4);
        }
        out = body();
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
            if (n <= 0) _exit(5);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child ended with status " + std::to_string(status) + ">";
    return result;
}

} // namespace testing
