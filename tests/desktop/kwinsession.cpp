/*
 * Drives a running KWin for tests and reads back what it shows. Questions about windows go out as
 * small JavaScript files that KWin loads and runs; each one answers with a D-Bus call into a sink
 * object kept in the session's private part, where the waiting code picks the text up by its
 * token. Pointer and keys travel over a separate Wayland connection, and pictures come either from
 * KWin's screenshot call through a pipe or from an X server's frame buffer file. The constructor
 * sets up bus, sink and input in that order and records the first failure as the problem text,
 * which scripts, screenshots and holding check before they do anything.
 */
#include "kwinsession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTimer>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace kwintesting {

namespace {

const QString KWinService = QStringLiteral("org.kde.KWin");
const QString SinkPath = QStringLiteral("/ZorvikKwinProbe");
// Has to stay the same text as the Q_CLASSINFO of TReportSink, since the scripts address their
// report to this interface.
const QString SinkInterface = QStringLiteral("org.zorvik.KwinProbe");

// Runs the event loop until `done` holds or the time is up.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // The condition is tested before the deadline, so it gets at least one look even with a
    // timeout of 0. A slow condition is not cut short: the time is checked only after it returns.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // The loop has to run, not just sleep: KWin's Report calls reach the sink as events of
        // this thread. Ten milliseconds is the pause between two looks.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QRect RectOf(const QJsonValue& value)
{
    const QJsonArray r = value.toArray();
    if (r.size() != 4) return {};
    return {r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()};
}

// The script's helpers, and the window's description as the tests read it.
// KWin 6 renamed clients to windows; both spellings are asked for.
const char* const ScriptPrelude = R"JS(
const zkWindows = () => typeof workspace.windowList === "function" ? workspace.windowList() : workspace.clientList();
const zkActive = () => workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
const zkById = id => zkWindows().find(w => String(w.internalId) === id);
const zkRect = r => r ? [Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)] : [0, 0, 0, 0];
const zkDescribe = w => ({
    id: String(w.internalId), caption: String(w.caption), resourceClass: String(w.resourceClass), pid: w.pid || 0,
    frame: zkRect(w.frameGeometry), client: zkRect(w.clientGeometry || w.bufferGeometry),
    transientFor: w.transientFor ? String(w.transientFor.internalId) : "",
    active: !!w.active, minimized: !!w.minimized, maximizable: !!w.maximizable, minimizable: !!w.minimizable,
    modal: !!w.modal, decorated: !w.noBorder, x11: !!w.windowId
});
)JS";

} // namespace

// Where the scripts send what they report.
class TReportSink : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zorvik.KwinProbe")

public:
    // Reports not yet fetched, by the token of the script that sent them. RunScript takes its
    // entry out again; a second report from the same script before that replaces the first.
    QHash<QString, QString> FReports;

public slots:
    // Q_SCRIPTABLE is what puts the slot on the bus, as the sink is registered with
    // ExportScriptableSlots.
    Q_SCRIPTABLE void Report(const QString& token, const QString& text) { FReports.insert(token, text); }
};

// Holds both connections to KWin and the state the session's methods share. The Wayland pointers
// stay null until Input() has connected.
struct TKwinSession::TPrivate {
    QDBusConnection Bus = QDBusConnection::sessionBus();
    TReportSink Sink;
    // Nothing clears this once it is set, so the methods that check it keep returning early for
    // the rest of the session.
    QString Problem;
    // Counts the scripts run so far; the running number is the next script's token, so no two
    // scripts of a session share one.
    int Scripts = 0;
    // KWin's major version once a script has told it; 0 means not known yet.
    int Version = 0;

    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    org_kde_kwin_fake_input* FakeInput = nullptr;

    // The proxies belong to the connection and have to be destroyed before it is closed.
    ~TPrivate()
    {
        if (FakeInput) org_kde_kwin_fake_input_destroy(FakeInput);
        if (Registry) wl_registry_destroy(Registry);
        if (Display) wl_display_disconnect(Display);
    }

    // Sends one method call to KWin and blocks until the answer or StuckBound. The event loop does
    // not run meanwhile, so a report that comes in during the call is seen only in the next
    // WaitUntil. The reply is handed over on failure too, with the error in it.
    bool Call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments,
        QDBusMessage* reply = nullptr)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(KWinService, path, interface, method);
        call.setArguments(arguments);
        const QDBusMessage answer = Bus.call(call, QDBus::Block, StuckBound);
        if (reply) *reply = answer;
        return answer.type() == QDBusMessage::ReplyMessage;
    }

    // Called from the roundtrip in Input() for each global the compositor announces; binds the
    // first fake input and passes over the rest. The version is the lower of the offered one and
    // 4, because binding more than is offered is a protocol error: an offer of 5 is bound as 4, an
    // offer of 3 as 3.
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<TPrivate*>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && !self->FakeInput) {
            self->FakeInput = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
        }
    }
    // Nothing to do here, but libwayland calls the listener's entry when a global goes away, so it
    // must not be null.
    static void GlobalRemove(void*, wl_registry*, uint32_t) { }

    // KWin's fake input, connected on first use; false when KWin offers none
    // (or not version 4, which has absolute motion and keys).
    bool Input()
    {
        if (FakeInput) return true;
        if (!Display) {
            // With nullptr the display's name comes from WAYLAND_DISPLAY, which the constructor
            // has checked.
            Display = wl_display_connect(nullptr);
            if (!Display) return false;
            // Static because libwayland keeps the pointer to the listener, not a copy of it.
            static const wl_registry_listener listener = {&TPrivate::Global, &TPrivate::GlobalRemove};
            Registry = wl_display_get_registry(Display);
            wl_registry_add_listener(Registry, &listener, this);
            // The globals are announced as events; after this roundtrip Global() has seen them
            // all, and FakeInput is either bound or not on offer.
            wl_display_roundtrip(Display);
        }
        if (!FakeInput || org_kde_kwin_fake_input_get_version(FakeInput) < 4) return false;
        // Has to come before the first input request; the roundtrip after it makes sure KWin has
        // handled it.
        org_kde_kwin_fake_input_authenticate(FakeInput, "Zorvik 2 tests", "tests play the game as a person would");
        return wl_display_roundtrip(Display) >= 0;
    }

    // Until KWin has handled every request sent.
    bool Flush() { return wl_display_roundtrip(Display) >= 0; }
};

TKwinSession::TKwinSession()
    : d(std::make_unique<TPrivate>())
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !d->Bus.isConnected()) {
        d->Problem = QStringLiteral("no KWin session here: run under tests/desktop/underkwin.sh");
        return;
    }
    if (!d->Bus.interface()->isServiceRegistered(KWinService)) {
        d->Problem = QStringLiteral("KWin is not on the session bus");
        return;
    }
    // The session bus connection is shared by the whole process and a path on it takes one object,
    // so a second session alive at the same time fails here.
    if (!d->Bus.registerObject(SinkPath, &d->Sink, QDBusConnection::ExportScriptableSlots)) {
        d->Problem = QStringLiteral("cannot take KWin's reports on the bus");
        return;
    }
    // KWin's virtual screen comes without a pointer: the seat has one only
    // while a fake-input device is there. A program started after this one
    // finds the pointer from its start; one started before would be handed
    // the pointer while the first click is under way, and miss it.
    if (!d->Input()) d->Problem = QStringLiteral("KWin offers no fake input (org_kde_kwin_fake_input, version 4)");
}

bool TKwinSession::Hold()
{
    if (!d->Problem.isEmpty()) return false;
    // Dispatch blocks until events come and returns -1 when the connection breaks, which is how
    // the end of KWin shows. That end is the success this method reports.
    while (wl_display_dispatch(d->Display) >= 0) { }
    return true;
}

TKwinSession::~TKwinSession()
{
    // The sink is a member of the private part, so it leaves the bus before that part is
    // destroyed.
    d->Bus.unregisterObject(SinkPath);
}

QString TKwinSession::Problem() const
{
    return d->Problem;
}

qreal TKwinSession::Scale() const
{
    bool ok = false;
    // The number is read with a decimal point whatever the locale: "1.25" gives 1.25, while an
    // unset variable, "1,25" or "0" falls back to 1.0.
    const qreal scale = qEnvironmentVariable("ZORVIK_KWIN_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

int TKwinSession::Version()
{
    if (d->Version == 0) {
        // Tells the versions apart by the function that KWin 6 renamed. A failed script or an
        // "error: …" text leaves 0, so the next call asks again.
        const std::optional<QString> answer =
            RunScript(QStringLiteral("report(typeof workspace.windowList === 'function' ? 6 : 5);"));
        d->Version = answer ? answer->toInt() : 0;
    }
    return d->Version;
}

// Writes the script to a file, has KWin load and start it, waits for its report, then unloads it.
// The body sits inside a function, so it may use return to stop early; if it ends without calling
// report, the wait lasts the full StuckBound.
std::optional<QString> TKwinSession::RunScript(const QString& body)
{
    if (!d->Problem.isEmpty()) return std::nullopt;
    const QString token = QString::number(++d->Scripts);
    // The process id keeps the names of two test programs on the same KWin apart, the token those
    // of one session.
    const QString name = QStringLiteral("zorvik-probe-%1-%2").arg(QCoreApplication::applicationPid()).arg(token);

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zorvik-kwin-XXXXXX.js"));
    if (!file.open()) return std::nullopt;
    // The unique bus name of this connection is written into the script, so its report comes back
    // to this very process. All six values go in with one arg call, which replaces them in a
    // single pass: a %1 inside the body stays as it is.
    const QString script =
        QStringLiteral("(function () {\n"
                       "const report = text => callDBus('%1', '%2', '%3', 'Report', '%4', String(text));\n"
                       "%5\n"
                       "try {\n%6\n} catch (e) { report('error: ' + e); }\n"
                       "})();\n")
            .arg(d->Bus.baseService(), SinkPath, SinkInterface, token, QString::fromLatin1(ScriptPrelude), body);
    file.write(script.toUtf8());
    // KWin reads the file by its name, so the text has to be out of the buffer before loadScript.
    // The file is removed when this function returns, after the wait.
    file.flush();

    QDBusMessage reply;
    // loadScript answers with a number for the script; a negative one counts as failure, like a
    // failed call.
    if (!d->Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("loadScript"),
            {file.fileName(), name}, &reply)
        || reply.arguments().value(0).toInt() < 0)
        return std::nullopt;
    d->Call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("start"), {});
    // A bound for a KWin that does not run the script, no speed target.
    const bool reported = WaitUntil([&] { return d->Sink.FReports.contains(token); }, StuckBound);
    // Done before the result is looked at, so a script that never reported is unloaded too.
    d->Call(
        QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"), {name});
    if (!reported) return std::nullopt;
    return d->Sink.FReports.take(token);
}

QList<TKwinWindow> TKwinSession::Windows()
{
    // An empty list means either no windows or a script that gave no usable answer; an "error: …"
    // text is not JSON and ends up here as an empty array.
    QList<TKwinWindow> windows;
    const std::optional<QString> answer =
        RunScript(QStringLiteral("report(JSON.stringify(zkWindows().map(zkDescribe)));"));
    if (!answer) return windows;
    for (const QJsonValue& value : QJsonDocument::fromJson(answer->toUtf8()).array()) {
        const QJsonObject o = value.toObject();
        TKwinWindow w;
        w.Id = o.value(QLatin1String("id")).toString();
        w.Caption = o.value(QLatin1String("caption")).toString();
        w.ResourceClass = o.value(QLatin1String("resourceClass")).toString();
        w.Pid = o.value(QLatin1String("pid")).toInteger();
        w.Frame = RectOf(o.value(QLatin1String("frame")));
        w.Client = RectOf(o.value(QLatin1String("client")));
        w.TransientFor = o.value(QLatin1String("transientFor")).toString();
        w.Active = o.value(QLatin1String("active")).toBool();
        w.Minimized = o.value(QLatin1String("minimized")).toBool();
        w.Maximizable = o.value(QLatin1String("maximizable")).toBool();
        w.Minimizable = o.value(QLatin1String("minimizable")).toBool();
        w.Modal = o.value(QLatin1String("modal")).toBool();
        w.Decorated = o.value(QLatin1String("decorated")).toBool();
        w.X11 = o.value(QLatin1String("x11")).toBool();
        windows.append(w);
    }
    return windows;
}

std::optional<TKwinWindow> TKwinSession::WaitForWindow(
    const std::function<bool(const TKwinWindow&)>& wanted, int timeoutMs)
{
    std::optional<TKwinWindow> found;
    // Each look is a whole script run through Windows(). The window is copied as it was in the
    // look that matched and may have changed since.
    WaitUntil(
        [&] {
            for (const TKwinWindow& window : Windows()) {
                if (wanted(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool TKwinSession::WaitForWindows(const std::function<bool(const QList<TKwinWindow>&)>& holds, int timeoutMs)
{
    return WaitUntil([&] { return holds(Windows()); }, timeoutMs);
}

bool TKwinSession::Activate(const QString& id)
{
    const std::optional<QString> answer = RunScript(QStringLiteral(
        "const w = zkById('%1');\n"
        "if (!w) { report('none'); return; }\n"
        "if (workspace.activeWindow !== undefined) workspace.activeWindow = w; else workspace.activeClient = w;\n"
        "report('ok');")
                                                        .arg(id));
    // A missing window ("none"), an exception's text and no answer at all compare unequal alike.
    // True means the assignment ran; to see the window active, wait for it with WaitForWindow.
    return answer == QStringLiteral("ok");
}

bool TKwinSession::SetMinimized(const QString& id, bool minimized)
{
    const std::optional<QString> answer =
        RunScript(QStringLiteral("const w = zkById('%1');\n"
                                 "if (!w) { report('none'); return; }\n"
                                 "w.minimized = %2;\n"
                                 "report('ok');")
                      .arg(id, minimized ? QStringLiteral("true") : QStringLiteral("false")));
    return answer == QStringLiteral("ok");
}

bool TKwinSession::MoveClientTo(const QString& id, QPoint at)
{
    // KWin places the frame, so the client's offset inside it is taken off first. With the frame
    // at 100,100 and the client at 104,130, a wish for 50,60 puts the frame at 46,30. The size is
    // kept.
    const std::optional<QString> answer = RunScript(QStringLiteral(
        "const w = zkById('%1');\n"
        "if (!w) { report('none'); return; }\n"
        "const f = w.frameGeometry, c = w.clientGeometry || w.bufferGeometry;\n"
        "w.frameGeometry = {x: %2 - (c.x - f.x), y: %3 - (c.y - f.y), width: f.width, height: f.height};\n"
        "report('ok');")
                                                        .arg(id)
                                                        .arg(at.x())
                                                        .arg(at.y()));
    return answer == QStringLiteral("ok");
}

QRect TKwinSession::ScreenGeometry()
{
    const std::optional<QString> answer =
        RunScript(QStringLiteral("report(JSON.stringify(zkRect(workspace.virtualScreenGeometry)));"));
    return answer ? RectOf(QJsonDocument::fromJson(answer->toUtf8()).array()) : QRect();
}

namespace {

// An X server's frame buffer as Xvfb -fbdir keeps it: an XWD file (a header
// of big-endian 32-bit fields, the window's name, a colour map, then the
// pixels). Empty unless it holds 32-bit pixels in the machine's order.
QImage ReadFrameBuffer(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    // Field i starts at byte 4 * i. The bytes are put together by hand, so the result is right on
    // either machine order. Past the end of the data it gives 0, and a file too short for its
    // header then fails the test for 32 bits per pixel.
    const auto field = [&](int i) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData()) + 4 * i;
        return data.size() >= 4 * (i + 1) ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3] : 0u;
    };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    // Each colour map entry takes 12 bytes: a header size of 160 with 256 colours puts the pixels
    // at 160 + 3072 = 3232. The sums are made in qsizetype so that they do not wrap at 32 bits.
    const qsizetype pixels = qsizetype(headerSize) + qsizetype(colours) * 12;
    if (bitsPerPixel != 32 || byteOrder != (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0u : 1u)
        || data.size() < pixels + qsizetype(bytesPerLine) * height)
        return {};
    // The image only borrows the bytes of data, which go at the return; copy() gives it pixels of
    // its own.
    return QImage(reinterpret_cast<const uchar*>(data.constData() + pixels), int(width), int(height), int(bytesPerLine),
        QImage::Format_RGB32)
        .copy();
}

} // namespace

QImage TKwinSession::Shot(QRect area)
{
    if (!d->Problem.isEmpty()) return {};
    if (area.isEmpty()) area = ScreenGeometry();
    if (area.isEmpty()) return {};
    const QString frameBuffer = qEnvironmentVariable("ZORVIK_KWIN_FRAMEBUFFER");
    if (!frameBuffer.isEmpty()) {
        // KWin draws into the X server's window while it is read: the same
        // picture twice in a row is a whole one.
        QImage shot, again = ReadFrameBuffer(frameBuffer);
        WaitUntil(
            [&] {
                // Each look compares the previous reading with a fresh one. Two null images would
                // compare equal, so an unreadable file is ruled out first.
                shot = again;
                again = ReadFrameBuffer(frameBuffer);
                return !shot.isNull() && shot == again;
            },
            StuckBound);
        const qreal scale = Scale();
        // The frame buffer is in device pixels, the area in logical ones. At scale 1.25 an area at
        // 10,20 of 100x50 becomes 13,25 of 125x63, with halves rounded up.
        return shot.copy(QRect(QPoint(qRound(area.x() * scale), qRound(area.y() * scale)),
            QSize(qRound(area.width() * scale), qRound(area.height() * scale))));
    }
    int fds[2];
    // O_CLOEXEC keeps the writing end out of programs started from here; a copy left open in one
    // would keep the read loop from seeing the end.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    QDBusMessage reply;
    {
        // KWin writes the pixels into the pipe after its answer, then closes
        // it; every copy of the writing end here has to be gone by then.
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin.ScreenShot2"),
            QStringLiteral("/org/kde/KWin/ScreenShot2"), QStringLiteral("org.kde.KWin.ScreenShot2"),
            QStringLiteral("CaptureArea"));
        const QVariantMap options{{QStringLiteral("native-resolution"), true}};
        // The casts set the types in the call's D-Bus signature: position as signed, size as
        // unsigned integers.
        call << area.x() << area.y() << uint(area.width()) << uint(area.height()) << options
             << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        // QDBusUnixFileDescriptor holds a duplicate of its own, so this one can go before the call
        // is sent. The duplicate goes with the message at the end of the block.
        close(fds[1]);
        reply = d->Bus.call(call, QDBus::Block, StuckBound);
    }
    if (reply.type() != QDBusMessage::ReplyMessage) {
        close(fds[0]);
        // This stays set, so later scripts and screenshots of the session return at once with
        // nothing.
        d->Problem = QStringLiteral("KWin's screenshot failed: ") + reply.errorMessage();
        return {};
    }
    QByteArray data;
    char buffer[65536];
    // Reads until KWin closes its end. A read interrupted by a signal is repeated; another error
    // ends the loop, and the size check below decides whether enough arrived.
    for (;;) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got > 0) {
            data.append(buffer, got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toInt());
    // The stride is the length of a line in bytes and may be more than the width needs, so the
    // expected size is reckoned from it.
    if (width <= 0 || height <= 0 || data.size() < qsizetype(stride) * height) return {};
    return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format)
        .convertToFormat(QImage::Format_RGB32);
}

bool TKwinSession::MovePointer(QPointF at)
{
    if (!d->Input()) return false;
    // Wayland's fixed-point numbers count in 1/256, so points between logical pixels can be
    // reached on a scaled screen: 10.5 is sent as 2688.
    org_kde_kwin_fake_input_pointer_motion_absolute(
        d->FakeInput, wl_fixed_from_double(at.x()), wl_fixed_from_double(at.y()));
    return d->Flush();
}

bool TKwinSession::Click(QPointF at)
{
    // MovePointer returns only after KWin has handled the motion, so the button goes down at the
    // new place.
    if (!MovePointer(at)) return false;
    org_kde_kwin_fake_input_button(d->FakeInput, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    org_kde_kwin_fake_input_button(d->FakeInput, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    return d->Flush();
}

bool TKwinSession::PressKey(quint32 code)
{
    // Connects if need be; the code then goes out unchanged, as a number from
    // linux/input-event-codes.h.
    if (!d->Input()) return false;
    org_kde_kwin_fake_input_keyboard_key(d->FakeInput, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(d->FakeInput, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    return d->Flush();
}

bool TKwinSession::Type(const QString& text)
{
    // Linux numbers the keys by their place on the keyboard, not by the alphabet, so a table is
    // needed: 'c' - 'a' is 2, and entry 2 is KEY_C. The digits need one too, as KEY_0 comes after
    // KEY_9.
    static const quint32 Letters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K,
        KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    static const quint32 Digits[] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
    if (!d->Input()) return false;
    // Characters go out one at a time, each handled by KWin before the next. One that has no key
    // here ends the typing with false, but those before it have been typed: "a-b" leaves an "a".
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool upper = u >= u'A' && u <= u'Z';
        quint32 code = 0;
        if (u >= u'a' && u <= u'z')
            code = Letters[u - u'a'];
        else if (upper)
            code = Letters[u - u'A'];
        else if (u >= u'0' && u <= u'9')
            code = Digits[u - u'0'];
        else if (u == u' ')
            code = KEY_SPACE;
        else
            return false;
        // Shift goes down before the letter and up after it, so it does not touch the next
        // character.
        if (upper) org_kde_kwin_fake_input_keyboard_key(d->FakeInput, KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(d->FakeInput, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(d->FakeInput, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (upper) org_kde_kwin_fake_input_keyboard_key(d->FakeInput, KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (!d->Flush()) return false;
    }
    return true;
}

QString Describe(const TKwinWindow& w)
{
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QStringList flags;
    if (w.Active) flags << QStringLiteral("active");
    if (w.Minimized) flags << QStringLiteral("minimized");
    if (w.Maximizable) flags << QStringLiteral("maximizable");
    if (w.Minimizable) flags << QStringLiteral("minimizable");
    if (w.Modal) flags << QStringLiteral("modal");
    if (w.Decorated) flags << QStringLiteral("decorated");
    if (w.X11) flags << QStringLiteral("x11");
    // Gives, for example, "Game" [id] frame 0,0 565x474 client 4,26 557x444 (active decorated).
    // The texts go in with one arg call, so a percent sign in a caption is not taken for a
    // placeholder.
    return QStringLiteral("\"%1\" [%2] frame %3 client %4%5 (%6)")
        .arg(w.Caption, w.Id, rect(w.Frame), rect(w.Client),
            w.TransientFor.isEmpty() ? QString() : QStringLiteral(" transient for ") + w.TransientFor,
            flags.join(QLatin1Char(' ')));
}

QString Describe(const QList<TKwinWindow>& windows)
{
    // One window per line, in the order of the list; an empty list gives an empty text.
    QStringList lines;
    for (const TKwinWindow& w : windows) lines << Describe(w);
    return lines.join(QLatin1Char('\n'));
}

} // namespace kwintesting

#include "kwinsession.moc"
