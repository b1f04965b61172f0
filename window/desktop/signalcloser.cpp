#include "window/desktop/signalcloser.h"

#include "dialogs/gamedialog.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zorvik {

namespace {

constexpr int ClosingSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler; -1 while no closer exists.
volatile sig_atomic_t WriteEnd = -1;

extern "C" void OnClosingSignal(int signo)
{
    const int savedErrno = errno;
    const char byte = char(signo);
    // A full pipe already holds a pending close; losing this byte is fine.
    [[maybe_unused]] const ssize_t written = ::write(WriteEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TSignalCloser::TSignalCloser(QWidget& window, QObject* parent)
    : QObject(parent)
    , FWindow(window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pipe) != 0) return;
    ::fcntl(Pipe[0], F_SETFL, ::fcntl(Pipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(Pipe[1], F_SETFL, ::fcntl(Pipe[1], F_GETFL) | O_NONBLOCK);
    WriteEnd = Pipe[1];

    FNotifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSignalCloser::SignalArrived);

    struct sigaction action = {};
    action.sa_handler = OnClosingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) ::sigaction(ClosingSignals[i], &action, &Previous[i]);
}

TSignalCloser::~TSignalCloser()
{
    if (Pipe[0] < 0) return;
    for (int i = 0; i < 3; ++i) ::sigaction(ClosingSignals[i], &Previous[i], nullptr);
    WriteEnd = -1;
    ::close(Pipe[0]);
    ::close(Pipe[1]);
}

void TSignalCloser::SignalArrived()
{
    char bytes[64];
    while (::read(Pipe[0], bytes, sizeof bytes) > 0) { }
    // The close may wait in a message box; done from an event of its own, it
    // leaves the notifier free to hear the next signal meanwhile.
    QMetaObject::invokeMethod(this, &TSignalCloser::CloseWindow, Qt::QueuedConnection);
}

void TSignalCloser::CloseWindow()
{
    FWindow.close();
    // A window that is still busy closing (its message that the save failed
    // is up) cannot be asked again; ending that message lets it finish, so
    // a second signal never goes unheard.
    EndModalWaits();
}

} // namespace zorvik
