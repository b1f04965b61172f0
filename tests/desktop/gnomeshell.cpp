/*
 * Questions GNOME Shell and acts on it by running the helper script under gjs, a new process for
 * each call of Shell, and turns the JSON it prints into Qt values. A failed run yields empty
 * output, which the callers turn into an empty object, a zero scale, an empty rectangle or a null
 * image rather than an error. Frame and OnScreen just calculate from a window object fetched
 * earlier, so it must be fetched again after the window moves.
 */
#include "gnomeshell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace gnometesting {

QByteArray Shell(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("gjs"), QStringList{qEnvironmentVariable("ZORVIK_SHELLCTL")} + arguments);
    if (!tool.waitForFinished(ShellDeadline) || tool.exitCode() != 0) {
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
            // A missing window gives a frame of width 0, so it is waited for like one not placed
            // yet.
            return Frame(found).width() > 0 && found[QStringLiteral("mapped")].toBool();
        },
        ShellDeadline);
    return found;
}

QRect Frame(const QJsonObject& window)
{
    return {window[QStringLiteral("x")].toInt(), window[QStringLiteral("y")].toInt(),
        window[QStringLiteral("width")].toInt(), window[QStringLiteral("height")].toInt()};
}

QPoint OnScreen(const QJsonObject& mainWindow, QPoint inClient)
{
    const QRect frame = Frame(mainWindow);
    const int side = (frame.width() - GameClientSize.width()) / 2;
    // A frame of 559x482 at 100,50 leaves sides of 1 and 482 - 444 - 1 = 37 above; client point
    // 10,20 is then at 111,107 on the screen.
    const int top = frame.height() - GameClientSize.height() - side;
    return frame.topLeft() + QPoint(side, top) + inClient;
}

void Click(QPointF at)
{
    Shell({QStringLiteral("click"), QString::number(at.x(), 'f', 4), QString::number(at.y(), 'f', 4)});
}

qreal ShellScale()
{
    return QJsonDocument::fromJson(Shell({QStringLiteral("monitor")}))[QStringLiteral("scale")].toDouble();
}

QImage ShellShot()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    if (!folder.isValid()) return {};
    Shell({QStringLiteral("screenshot"), file});
    // The image is read into memory here, before folder's destructor deletes the file.
    const QImage shot(file);
    return shot.isNull() ? shot : shot.convertToFormat(QImage::Format_RGB32);
}

QRect ShellScreen()
{
    const QJsonArray stage = QJsonDocument::fromJson(
        Shell({QStringLiteral("eval"), QStringLiteral("[global.stage.width, global.stage.height]")}))
                                 .array();
    return {0, 0, stage[0].toInt(), stage[1].toInt()};
}

QString DescribeOver(const QRect& dialog, const QRect& main)
{
    return QStringLiteral("dialog %1,%2 %3x%4 over the game at %5,%6 %7x%8")
        .arg(dialog.x())
        .arg(dialog.y())
        .arg(dialog.width())
        .arg(dialog.height())
        .arg(main.x())
        .arg(main.y())
        .arg(main.width())
        .arg(main.height());
}

} // namespace gnometesting
