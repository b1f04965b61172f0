/*
 * Starts a copy of the game as a child process with a controlled environment, waits for the
 * probe's picture, reads picture and report into a TProbedWindow, then ends the game. Trouble at
 * any step is told in Failure rather than by a test macro, so the caller has to check that first.
 */
#include "probedgame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a desktop sets to change the look of Qt programs.
const char* const DesktopVariables[] = {"QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_ENABLE_HIGHDPI_SCALING",
    "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI", "XDG_CONFIG_HOME", "GTK_THEME"};

// Each line is a tag and its values, split by tabs. An unknown tag or a wrong number of fields
// fails the whole report, though the lines before it have already filled the window. A control
// line has nine fields: tag, name, four for the rectangle, face, pixel size and text.
bool ReadReport(const QString& path, TProbedWindow& window)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields[0] == QLatin1String("scale") && fields.size() == 2)
            window.Scale = fields[1].toDouble();
        else if (fields[0] == QLatin1String("font") && fields.size() == 2)
            window.ApplicationFont = fields[1];
        else if (fields[0] == QLatin1String("palette") && fields.size() == 3) {
            window.WindowColour = fields[1];
            window.WindowTextColour = fields[2];
        } else if (fields[0] == QLatin1String("scheme") && fields.size() == 2) {
            window.ColourScheme = fields[1];
        } else if (fields[0] == QLatin1String("platform") && fields.size() == 2) {
            window.Platform = fields[1];
        } else if (fields[0] == QLatin1String("control") && fields.size() == 9) {
            window.Controls.insert(fields[1],
                {QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt()), fields[6],
                    fields[7].toInt(), fields[8]});
        } else
            return false;
    }
    return true;
}

} // namespace

TProbedWindow RunProbedGame(const QProcessEnvironment& desktop, const QStringList& arguments)
{
    TProbedWindow window;
    QTemporaryDir dir;
    const QString game = dir.filePath(QStringLiteral("zorvik"));
    const QString shot = dir.filePath(QStringLiteral("window.png"));
    if (!dir.isValid() || !QFile::copy(QStringLiteral(ZORVIK_GAME), game)) {
        window.Failure = QStringLiteral("cannot copy the game to a folder of its own");
        return window;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : DesktopVariables) environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Coming after the defaults, the caller's values win: a desktop that gives QT_QPA_PLATFORM as
    // xcb replaces offscreen. An empty value would leave the variable set but empty, so the loop
    // removes such names altogether, defaults included.
    environment.insert(desktop);
    for (const QString& variable : desktop.keys()) {
        if (desktop.value(variable).isEmpty()) environment.remove(variable);
    }
    // Set last, so that no desktop can override what gets the probe loaded: the first makes Qt
    // load its testability library, the second says where to find it.
    environment.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ZORVIK_PROBE_DIR));
    environment.insert(QStringLiteral("ZORVIK_PROBE_WINDOW"), shot);

    // Declared after the folder, so it is destroyed first: a game still running is killed before
    // its folder is removed.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(game, arguments);
    if (!process.waitForStarted()) {
        window.Failure = process.errorString();
        return window;
    }
    const auto output = [&process] { return QString::fromUtf8(process.readAll()); };
    // A deadline for a stuck start, not a speed target.
    const bool shown =
        QTest::qWaitFor([&] { return QFileInfo::exists(shot) || process.state() == QProcess::NotRunning; }, 120000);
    // The wait also ends when the game exits, so the picture itself has to be looked for again.
    if (!shown || !QFileInfo::exists(shot)) {
        process.kill();
        process.waitForFinished();
        window.Failure = QStringLiteral("no picture of the window: ") + output();
        return window;
    }
    window.Shot = QImage(shot);
    // The report lies beside the picture, as window.png.txt. Only the picture was waited for, so
    // the report has to be complete by the time the picture appears.
    if (window.Shot.isNull() || !ReadReport(shot + QStringLiteral(".txt"), window))
        window.Failure = QStringLiteral("the probe's picture or report does not read");

    process.terminate(); // SIGTERM
    // A game that SIGTERM simply kills counts as a crash exit, so this passes only if the game
    // handles the signal and returns 0. Appending keeps a failure to read the report in the
    // message.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        window.Failure += QStringLiteral("the game did not end cleanly on SIGTERM: ") + output();
    return window;
}
