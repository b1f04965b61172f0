#include "gamesession.h"

#include <QApplication>
#include <QIcon>

#include "gameresources.h"
#include "settingspath.h"

namespace zorvik {

void SetUpApplication()
{
    InstallGameResources();
    InstallGameFonts();
    QApplication::setFont(GameFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/zorvik.xpm")));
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
    if (folder.empty()) folder = QCoreApplication::applicationDirPath().toStdString();
    return folder;
}

} // namespace zorvik
