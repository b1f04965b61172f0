/*
 * Runs cmake --install on the finished build with ~/.local as the prefix, checks that an
 * executable came out of it, and prepares the environment that loads the probe into the game. The
 * two functions share no state: the caller starts the returned path with the returned environment.
 */
#include "gameinstall.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "gnomeshell.h"

namespace gnometesting {

QString InstallGame(QString& error)
{
    const QString prefix = QDir::home().filePath(QStringLiteral(".local"));
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // cmake puts DESTDIR in front of the prefix, so one inherited from the session would send the
    // game elsewhere and the check below would not find it.
    env.remove(QStringLiteral("DESTDIR"));
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ZORVIK_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(ZORVIK_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    if (!install.waitForFinished(ShellDeadline) || install.exitCode() != 0) {
        error = QStringLiteral("cmake --install failed: ") + QString::fromLocal8Bit(install.readAll());
        return {};
    }
    const QString game = QDir(prefix).filePath(QStringLiteral(ZORVIK_INSTALL_BINDIR "/zorvik"));
    if (!QFileInfo(game).isExecutable()) {
        error = game + QStringLiteral(" is not there after the installation");
        return {};
    }
    return game;
}

QProcessEnvironment GameEnvironment(const QString& presses)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
    // Replaces a path the session had; the library that QT_LOAD_TESTABILITY makes Qt load is
    // looked up here.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ZORVIK_PROBE_DIR));
    env.insert(QStringLiteral("ZORVIK_PROBE_PRESSES"), presses);
    return env;
}

} // namespace gnometesting
