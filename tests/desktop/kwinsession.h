#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What a test sees of, and does to, the KWin that tests/desktop/underkwin.sh
// runs it under: KWin's own view of the windows (its scripting, reached over
// the session bus), the screen as KWin composes it (its ScreenShot2
// interface), and input as if from a person (KWin's fake-input protocol, a
// Wayland connection of its own). KWin 5 (Plasma 5.27) and KWin 6 alike.

namespace kwintesting {

// A bound for a desktop or a game that is stuck, not a speed target: on a
// busy machine each look at KWin's windows or screen can take seconds.
inline constexpr int StuckBound = 120000;

// One window as KWin has it; positions and sizes in the screen's logical
// pixels.
struct TKwinWindow {
    QString Id; // KWin's own id of the window
    QString Caption;
    QString ResourceClass;
    qint64 Pid = 0;
    QRect Frame;          // the outer frame, KWin's decoration included
    QRect Client;         // the program's own surface
    QString TransientFor; // the Id of the window it belongs to; empty for none
    bool Active = false;  // KWin's active window, the one with the keyboard
    bool Minimized = false;
    bool Maximizable = false;
    bool Minimizable = false;
    bool Modal = false;     // as far as KWin knows
    bool Decorated = false; // KWin draws its frame
    bool X11 = false;       // a client of Xwayland
};

class TKwinSession {
public:
    // Connects to KWin, with a pointer and a keyboard of its own that stay
    // on KWin's seat as long as the session: a test makes its session before
    // it starts the game.
    TKwinSession();
    ~TKwinSession();
    TKwinSession(const TKwinSession&) = delete;
    TKwinSession& operator=(const TKwinSession&) = delete;

    // Empty when the session is there and answers; else what is missing.
    QString Problem() const;
    // The scale KWin gives the screen (underkwin.sh --scale).
    qreal Scale() const;
    // KWin's major version: 5 or 6.
    int Version();

    // Runs `body` as a KWin script (JavaScript). It hands its result over
    // with report(text); the text is returned, or nothing when the script
    // failed or never reported. An exception in the script is reported as
    // "error: …".
    std::optional<QString> RunScript(const QString& body);

    QList<TKwinWindow> Windows();
    // Waits until some window satisfies `wanted` (a bound, no speed target)
    // and returns it.
    std::optional<TKwinWindow> WaitForWindow(
        const std::function<bool(const TKwinWindow&)>& wanted, int timeoutMs = StuckBound);
    // Waits until `holds` is true of the windows as they are.
    bool WaitForWindows(const std::function<bool(const QList<TKwinWindow>&)>& holds, int timeoutMs = StuckBound);

    // KWin makes the window active, as a click on its task bar entry would.
    bool Activate(const QString& id);
    bool SetMinimized(const QString& id, bool minimized);
    // Moves the window so that its own surface's top-left corner is at `at`.
    bool MoveClientTo(const QString& id, QPoint at);

    // The screen's area `area` (logical pixels; empty: the whole screen) as
    // KWin composes it, one image pixel per device pixel: through KWin's
    // ScreenShot2, or where KWin draws into an X server's window
    // (underkwin.sh --backend x11), from that server's frame buffer.
    QImage Shot(QRect area = QRect());
    QRect ScreenGeometry();

    // Input as a person's, through KWin's input handling: the pointer to a
    // point of the screen (logical pixels), a click there, keys by their
    // Linux key codes (KEY_TAB …).
    bool MovePointer(QPointF at);
    bool Click(QPointF at);
    bool PressKey(quint32 code);
    // Types plain ASCII letters, digits and spaces, as on a US keyboard.
    bool Type(const QString& text);

    // Keeps the pointer and keyboard this session brings to KWin's seat
    // until KWin goes (see the constructor).
    bool Hold();

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

// Text of one window for a failure message.
QString Describe(const TKwinWindow& window);
QString Describe(const QList<TKwinWindow>& windows);

} // namespace kwintesting
