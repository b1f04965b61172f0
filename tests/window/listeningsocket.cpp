/*
 * Opens a Unix stream socket at a fresh path in a temporary folder and makes clients for it. The
 * constructor leaves FFd at -1 if a step fails, so callers ask IsListening before they rely on the
 * socket.
 */
#include "listeningsocket.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// False where the path is too long for a socket.
bool AddressOf(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The size must stay below the array's, so that one of the zeros set above ends the path: with
    // 108 bytes, 107 is the longest that fits.
    if (size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), path.size());
    return true;
}

} // namespace

TListeningSocket::TListeningSocket()
    : FPath(QFile::encodeName(FDir.filePath(QStringLiteral("wayland-test"))))
{
    sockaddr_un address;
    if (!FDir.isValid() || !AddressOf(FPath, address)) return;
    FFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FFd >= 0
        && (bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(FFd, 16) != 0)) {
        close(FFd);
        FFd = -1;
    }
}

TListeningSocket::~TListeningSocket()
{
    if (FFd >= 0) close(FFd);
}

int TListeningSocket::Accept() const
{
    return accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC);
}

int TListeningSocket::Connect() const
{
    sockaddr_un address;
    if (!AddressOf(FPath, address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    // close may change errno, and callers tell a full backlog by it.
    const int error = errno;
    if (fd >= 0) close(fd);
    errno = error;
    return -1;
}
