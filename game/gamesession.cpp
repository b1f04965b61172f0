/*
 * Gives the application its font and icon, builds a session's window from the session's dice and
 * settings store, and finds the folder the game runs from.
 */
#include "gamesession.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "gameresources.h"
#include "settingspath.h"

namespace zorvik {

void SetUpApplication()
{
    InstallGameFonts();
    QApplication::setFont(GameFont());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(GamePicture(TPicture::Icon))));
    // Lets a desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zorvik.Zorvik2"));
}

TGameSession::TGameSession(const std::filesystem::path& exeDir)
    : FStore(exeDir)
    , FWindow(FDice, FStore)
    , FCloser(FWindow)
{
}

std::filesystem::path GameFolder()
{
    std::filesystem::path folder = ExecutableDir();
    // Qt's answer is only the fallback, and needs the application object to exist already.
    if (folder.empty()) folder = QCoreApplication::applicationDirPath().toStdString();
    return folder;
}

} // namespace zorvik
