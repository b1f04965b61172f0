#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

#include <signal.h>

namespace {

const QString MainTitle = QStringLiteral("Zorvik 2");
const QString ScoresTitle = QStringLiteral("Zorvik - ハイスコア／設定");

// The client area of the main window, and the place of the スコア/設定 button
// and of the board's cells in it, as the game lays them out.
constexpr QSize ClientSize(557, 444);
constexpr QRect OptionButton(454 + 13, 368, 88, 25);

// Deadlines for a stuck session or game, not speed targets.
constexpr int Deadline = 30000;

QByteArray Shell(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("gjs"), QStringList{qEnvironmentVariable("ZORVIK_SHELLCTL")} + arguments);
    if (!tool.waitForFinished(Deadline) || tool.exitCode() != 0) {
        qWarning("shellctl %s: %s", qPrintable(arguments.join(u' ')), tool.readAllStandardError().constData());
        return {};
    }
    return tool.readAllStandardOutput();
}

QJsonObject ShellWindow(const QString& title)
{
    for (const QJsonValue window : QJsonDocument::fromJson(Shell({QStringLiteral("windows")})).array()) {
        if (window[QStringLiteral("title")].toString() == title) return window.toObject();
    }
    return {};
}

QJsonObject AwaitShellWindow(const QString& title)
{
    QJsonObject found;
    (void)QTest::qWaitFor(
        [&] {
            found = ShellWindow(title);
            return found[QStringLiteral("width")].toInt() > 0 && found[QStringLiteral("mapped")].toBool();
        },
        Deadline);
    return found;
}

QRect Frame(const QJsonObject& window)
{
    return {window[QStringLiteral("x")].toInt(), window[QStringLiteral("y")].toInt(),
        window[QStringLiteral("width")].toInt(), window[QStringLiteral("height")].toInt()};
}

// A point of the client area on the screen: the frame's sides are equal,
// and what is left above the client area is the title bar.
QPoint OnScreen(const QJsonObject& mainWindow, QPoint inClient)
{
    const QRect frame = Frame(mainWindow);
    const int side = (frame.width() - ClientSize.width()) / 2;
    const int top = frame.height() - ClientSize.height() - side;
    return frame.topLeft() + QPoint(side, top) + inClient;
}

void Click(QPoint at)
{
    Shell({QStringLiteral("click"), QString::number(at.x()), QString::number(at.y())});
}

} // namespace

// The real game, installed from source into ~/.local as a player does it
// (`cmake --install build --prefix ~/.local`), started from there under a
// real GNOME Shell on Wayland (undergnome.sh) without a platform chosen for
// it, as the desktop's menu starts it; ~/.local/bin (or wherever the build
// puts the game in a prefix) is not on PATH. The
// shell tells which window is where, whose child it is, what its title bar
// offers and which has the keyboard.
class TestGnomeGame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsAsAnX11WindowWithTheShellsTitleBar();
    void knownByItsDesktopEntry();
    void scoresDialogStaysOverTheGameWithTheKeys();

private:
    QString m_game;
    std::unique_ptr<QProcess> m_process;
    QJsonObject m_main;
};

void TestGnomeGame::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("ZORVIK_SHELLCTL"), "run this test under tests/desktop/undergnome.sh");
    QVERIFY2(Shell({QStringLiteral("ready")}).isEmpty(), "GNOME Shell does not answer");
    // HOME is the session's own, made for this run.
    const QString prefix = QDir::home().filePath(QStringLiteral(".local"));
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ZORVIK_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(ZORVIK_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(Deadline));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    m_game = QDir(prefix).filePath(QStringLiteral(ZORVIK_INSTALL_BINDIR "/zorvik"));
    QVERIFY(QFileInfo(m_game).isExecutable());
    QVERIFY(!qEnvironmentVariable("PATH").split(u':').contains(QFileInfo(m_game).path()));
}

void TestGnomeGame::init()
{
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(m_game, {});
    QVERIFY(m_process->waitForStarted());
    m_main = AwaitShellWindow(MainTitle);
    QVERIFY2(!m_main.isEmpty(), "the game's window never came up");
}

void TestGnomeGame::cleanup()
{
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        QVERIFY(m_process->waitForFinished(Deadline));
    }
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 0);
    m_process.reset();
    (void)QTest::qWaitFor([] { return ShellWindow(MainTitle).isEmpty(); }, Deadline);
}

// Through the session's Xwayland the shell draws the title bar, with only
// what the fixed-size window can do: no maximise.
void TestGnomeGame::runsAsAnX11WindowWithTheShellsTitleBar()
{
    QVERIFY(m_main[QStringLiteral("x11")].toBool());
    QVERIFY(!m_main[QStringLiteral("clientDecorated")].toBool());
    QVERIFY(!m_main[QStringLiteral("canMaximize")].toBool());
    QVERIFY(m_main[QStringLiteral("canMinimize")].toBool());
}

// The shell matches the window with the installed desktop entry, which it
// keeps only if it finds the program that the entry starts: the top bar
// then names the game and shows its icon, not an unknown app.
void TestGnomeGame::knownByItsDesktopEntry()
{
    // The shell reads the applications folder again a moment after the
    // install changed it.
    QByteArray app;
    (void)QTest::qWaitFor(
        [&] {
            app = Shell(
                {QStringLiteral("eval"),
                    QStringLiteral(
                        "(() => { const w = global.display.list_all_windows().find(w => w.get_title() === 'Zorvik 2');"
                        " const app = w && imports.gi.Shell.WindowTracker.get_default().get_window_app(w);"
                        " return app ? app.get_id() : null; })()")})
                      .trimmed();
            return app == "\"io.github.zorvik.Zorvik2.desktop\"";
        },
        Deadline);
    QCOMPARE(app, QByteArray("\"io.github.zorvik.Zorvik2.desktop\""));
}

// The button clicked as a player clicks it: the dialog opens centred over
// the game, its child, without minimise or maximise; a click on the board
// leaves it the keyboard, so Return then ends it.
void TestGnomeGame::scoresDialogStaysOverTheGameWithTheKeys()
{
    Click(OnScreen(m_main, OptionButton.center()));
    const QJsonObject dialog = AwaitShellWindow(ScoresTitle);
    QVERIFY2(!dialog.isEmpty(), "the scores dialog never came up");
    const QRect main = Frame(ShellWindow(MainTitle)), shown = Frame(dialog);
    const QString where = QStringLiteral("dialog %1,%2 %3x%4 over the game at %5,%6 %7x%8")
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(main.x())
                              .arg(main.y())
                              .arg(main.width())
                              .arg(main.height());
    const QPointF off = QRectF(shown).center() - QRectF(main).center();
    QVERIFY2(qAbs(off.x()) <= 24 && qAbs(off.y()) <= 24, qPrintable(where));
    const QJsonArray stage = QJsonDocument::fromJson(
        Shell({QStringLiteral("eval"), QStringLiteral("[global.stage.width, global.stage.height]")}))
                                 .array();
    QVERIFY2(QRect(0, 0, stage[0].toInt(), stage[1].toInt()).contains(shown), qPrintable(where));
    QCOMPARE(dialog[QStringLiteral("transientFor")].toString(), MainTitle);
    QVERIFY(!dialog[QStringLiteral("canMinimize")].toBool());
    QVERIFY(!dialog[QStringLiteral("canMaximize")].toBool());
    QVERIFY(dialog[QStringLiteral("focus")].toBool());

    // A corner of the board that the dialog leaves free.
    QPoint board;
    for (const QPoint corner : {QPoint(12, 12), QPoint(432, 12), QPoint(12, 432), QPoint(432, 432)}) {
        board = OnScreen(m_main, corner);
        if (!shown.contains(board)) break;
    }
    Click(board);
    Shell({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(QTest::qWaitFor([] { return ShellWindow(ScoresTitle).isEmpty(); }, Deadline),
        "Return after a click on the board did not reach the dialog");
    QVERIFY(m_process->state() == QProcess::Running);
}

QTEST_GUILESS_MAIN(TestGnomeGame)
#include "tst_gnomegame.moc"
