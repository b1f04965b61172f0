/*
 * Runs an Xvfb server for the object's lifetime and takes the display name from its output; the
 * name stays empty if Xvfb is not found, exits early or reports nothing before the deadline.
 */
#include "virtualdisplay.h"

#include <QStandardPaths>
#include <QTest>

TVirtualDisplay::TVirtualDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    // With -displayfd 1 the server picks a free display itself and prints its number on standard
    // output.
    FServer.start(xvfb,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    QByteArray said;
    // A deadline for a server that never comes up, not a speed target.
    const bool up = QTest::qWaitFor(
        [&] {
            said += FServer.readAllStandardOutput();
            return said.contains('\n') || FServer.state() == QProcess::NotRunning;
        },
        60000);
    if (up && said.contains('\n')) FName = u':' + QString::fromLatin1(said.trimmed());
}

TVirtualDisplay::~TVirtualDisplay()
{
    FServer.terminate();
    FServer.waitForFinished();
}
