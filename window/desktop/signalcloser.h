#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;
class QWidget;

namespace zorvik {

// Turns SIGTERM, SIGINT and SIGHUP into an ordinary close of one window, so a
// session that ends, a Ctrl+C in the terminal or a kill saves whatever the
// window saves on closing. The handler only writes a byte into a pipe; the
// close itself happens on the event loop. A signal that comes while the
// window is still busy closing ends the message box it waits in, so a
// logout never has to wait for a person. One closer at a time.
class TSignalCloser : public QObject {
    Q_OBJECT

public:
    explicit TSignalCloser(QWidget& window, QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~TSignalCloser() override;

    TSignalCloser(const TSignalCloser&) = delete;
    TSignalCloser& operator=(const TSignalCloser&) = delete;

private:
    void SignalArrived();
    void CloseWindow();

    QWidget& FWindow;
    int Pipe[2] = {-1, -1};
    QSocketNotifier* FNotifier = nullptr;
    struct sigaction Previous[3] = {};
};

} // namespace zorvik
