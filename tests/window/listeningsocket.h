#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// A Unix socket listening where a compositor's would, in a folder of its
// own; what becomes of each connection is for its owner to decide. It does
// not block: Accept takes a connection that is waiting, if there is one.
class TListeningSocket {
public:
    TListeningSocket();
    ~TListeningSocket();
    TListeningSocket(const TListeningSocket&) = delete;
    TListeningSocket& operator=(const TListeningSocket&) = delete;

    bool IsListening() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    const QByteArray& Path() const { return FPath; }

    // A waiting connection's socket, for the caller to close; -1 for none.
    int Accept() const;
    // A new connection to it, made without waiting, for the caller to close;
    // -1 where it takes none (errno EAGAIN: its backlog is full).
    int Connect() const;

private:
    QTemporaryDir FDir;
    QByteArray FPath;
    int FFd = -1;
};
