#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

#include <signal.h>

#include "gnomeshell.h"

using namespace gnometesting;

namespace {

const QString MainTitle = QStringLiteral("Zorvik 2");
const QString ScoresTitle = QStringLiteral("Zorvik - ハイスコア／設定");

// The place of the スコア/設定 button in the client area, as the game lays it
// out.
constexpr QRect OptionButton(454 + 13, 368, 88, 25);

// A deadline for a stuck install or game, not a speed target.
constexpr int Deadline = 30000;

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
    const QString where = DescribeOver(shown, main);
    const QPointF off = QRectF(shown).center() - QRectF(main).center();
    QVERIFY2(qAbs(off.x()) <= 24 && qAbs(off.y()) <= 24, qPrintable(where));
    QVERIFY2(ShellScreen().contains(shown), qPrintable(where));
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
