/*
 * Runs a copy of the game in a temporary folder and drives it from outside: clicks go in through
 * KWin, and the game's state comes back through files the probe writes into that folder and
 * through KWin's window list. Start has to succeed first, since it fills in the main window and
 * the control places that later clicks and waits build on. A wait that runs out gives an empty
 * result or false.
 */
#include "gameunderkwin.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>

using kwintesting::TKwinWindow;

namespace {

// Bounds for a game or a desktop that is stuck, no speed targets.
constexpr int StartBound = kwintesting::StuckBound;
constexpr int WindowBound = kwintesting::StuckBound;

} // namespace

QByteArray LowHighScores()
{
    QByteArray file = "[Zorvik]\nGameType=2\nPRobot=1\n";
    for (int type = 1; type <= 2; ++type) {
        for (int rank = 1; rank <= 5; ++rank) {
            // Below any score a game can end with, 0 included.
            const QByteArray key = "Score" + QByteArray::number(type) + "Top" + QByteArray::number(rank);
            // For type 1 and rank 1 this adds the lines Score1Top1=-1 and Score1Top1Name=-.
            file += key + "=-1\n" + key + "Name=-\n";
        }
    }
    return file;
}

TGameUnderKwin::TGameUnderKwin(kwintesting::TKwinSession& kwin)
    : FKwin(kwin)
{
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
}

TGameUnderKwin::~TGameUnderKwin()
{
    // The game runs from FDir, so it is ended and reaped here, before the members' destruction
    // removes that folder.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished();
    }
}

QString TGameUnderKwin::Output()
{
    // Reading drains the buffer: a second call returns only what the game has printed since, and
    // of a long output just the last 4000 bytes are kept.
    return QString::fromUtf8(FProcess.readAll().right(4000));
}

QString TGameUnderKwin::Start(const QByteArray& settings, const QString& platform)
{
    const QString game = FDir.filePath(QStringLiteral("zorvik"));
    // The copy keeps the executable permission, and it fails where the target already exists, so
    // one object can start the game only once.
    if (!FDir.isValid() || !QFile::copy(QStringLiteral(ZORVIK_GAME), game))
        return QStringLiteral("cannot copy the game to a folder of its own");
    QFile ini(FDir.filePath(QStringLiteral("Zorvik.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size())
        return QStringLiteral("no Zorvik.ini");
    // Closing flushes the buffered settings to disk before the game starts and reads them.
    ini.close();

    const QString report = FDir.filePath(QStringLiteral("window.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited values would choose another platform or scale than the test expects, or turn a
    // mere Qt warning into an abort.
    for (const char* variable : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FATAL_WARNINGS"})
        environment.remove(QString::fromLatin1(variable));
    if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ZORVIK_PROBE_DIR));
    environment.insert(QStringLiteral("ZORVIK_PROBE_WINDOW"), report);
    environment.insert(QStringLiteral("ZORVIK_PROBE_PLAY"), FDir.filePath(QStringLiteral("over")));
    environment.insert(QStringLiteral("ZORVIK_PROBE_FOCUS"), FDir.filePath(QStringLiteral("focus")));
    FProcess.setProcessEnvironment(environment);
    FProcess.start(game, {});
    if (!FProcess.waitForStarted()) return FProcess.errorString();

    const QString text = report + QStringLiteral(".txt");
    // A game that exits early ends the wait at once instead of using up the bound; the second look
    // at the file then tells a painted window from a failed start. The text report is not waited
    // for separately, so it has to be complete when the image appears.
    if (!QTest::qWaitFor(
            [&] { return QFileInfo::exists(report) || FProcess.state() == QProcess::NotRunning; }, StartBound)
        || !QFileInfo::exists(report))
        return QStringLiteral("the game's window never painted: ") + Output();
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QStringLiteral("no report from the probe");
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // Fields 1 to 5 are the name, x, y, width and height, and field 8 is the text. Lines of
        // another kind or with another number of fields are passed over.
        if (fields[0] == QLatin1String("control") && fields.size() == 9)
            FControls.insert(fields[1],
                {QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt()), fields[8]});
    }

    const qint64 pid = FProcess.processId();
    const std::optional<TKwinWindow> main = FKwin.WaitForWindow(
        [pid](const TKwinWindow& w) { return w.Pid == pid && w.Caption == QLatin1String("Zorvik 2") && w.Active; },
        WindowBound);
    if (!main) return QStringLiteral("KWin never showed the main window active:\n") + Describe(FKwin.Windows());
    // A snapshot: ControlCentre works from this position, so its points hold only while the window
    // stays where it came up.
    FMain = *main;
    return {};
}

QPoint TGameUnderKwin::ControlCentre(const QString& name) const
{
    // A place of 467,368 sized 88x25 has its centre at 510,380; with the client area at 100,50 the
    // click goes to 610,430. An unknown name has an empty place and gives the client area's
    // corner.
    return FMain.Client.topLeft() + FControls.value(name).Place.center();
}

QString TGameUnderKwin::ControlText(const QString& name) const
{
    return FControls.value(name).Text;
}

QImage TGameUnderKwin::Drawn() const
{
    return QImage(FDir.filePath(QStringLiteral("window.png")));
}

std::optional<TKwinWindow> TGameUnderKwin::WaitForDialog(const QString& caption)
{
    const qint64 pid = FProcess.processId();
    return FKwin.WaitForWindow(
        [&](const TKwinWindow& w) {
            // The main window is ruled out by its id because a caption such as "Zorvik" would
            // match its title too.
            return w.Pid == pid && w.Caption.contains(caption) && w.Id != FMain.Id && w.Active && HasFocus(caption);
        },
        WindowBound);
}

QByteArray TGameUnderKwin::Focus() const
{
    // Read afresh on each call, as the probe updates it while the game runs. A file that is not
    // there yet counts as no focus.
    QFile file(FDir.filePath(QStringLiteral("focus")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TGameUnderKwin::HasFocus(const QString& caption) const
{
    // The probe writes the window's number, a tab and its title.
    return QString::fromUtf8(Focus()).section(u'\t', 1).contains(caption);
}

bool TGameUnderKwin::WaitUntilGone(const QString& caption)
{
    return FKwin.WaitForWindows(
        [&](const QList<TKwinWindow>& windows) {
            // Windows of other programs count as well, and an empty window list satisfies the
            // wait.
            return std::none_of(
                windows.begin(), windows.end(), [&](const TKwinWindow& w) { return w.Caption.contains(caption); });
        },
        WindowBound);
}

std::optional<TKwinWindow> TGameUnderKwin::PlayToGameOver()
{
    if (!FKwin.Click(ControlCentre(QStringLiteral("Label1")))) return std::nullopt;
    QFile over(FDir.filePath(QStringLiteral("over")));
    // The probe plays until the game is over; a bound for a game that never ends.
    if (!QTest::qWaitFor([&] { return over.exists(); }, StartBound) || !over.open(QIODevice::ReadOnly))
        return std::nullopt;
    // That very message with the keyboard, not one of those before it, which
    // have the same caption: the keys typed next reach it.
    const QByteArray message = over.readAll();
    const qint64 pid = FProcess.processId();
    return FKwin.WaitForWindow(
        [&](const TKwinWindow& w) {
            // The comparison covers the whole record, window number included, so the probe has to
            // write both files in the same form.
            return w.Pid == pid && w.Caption.contains(QStringLiteral("情報")) && w.Active && Focus() == message;
        },
        WindowBound);
}

bool TGameUnderKwin::Close()
{
    if (::kill(pid_t(FProcess.processId()), SIGTERM) != 0) return false;
    // A process killed by the signal itself counts as a crash exit, so this is true only when the
    // game handles SIGTERM and leaves with code 0.
    return FProcess.waitForFinished(WindowBound) && FProcess.exitStatus() == QProcess::NormalExit
        && FProcess.exitCode() == 0;
}

QByteArray TGameUnderKwin::Settings() const
{
    // Gives what is on disk at this moment, so changes the game saves on exit show only after
    // Close.
    QFile file(FDir.filePath(QStringLiteral("Zorvik.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
