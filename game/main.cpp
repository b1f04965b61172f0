#include <QApplication>
#include <QIcon>

#include "gameresources.h"
#include "settingspath.h"
#include "signalcloser.h"
#include "tzorvik.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zorvik::InstallGameResources();
    zorvik::InstallGameFonts();
    QApplication::setFont(zorvik::GameFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/zorvik.xpm")));

    std::filesystem::path exeDir = zorvik::ExecutableDir();
    if (exeDir.empty()) exeDir = QCoreApplication::applicationDirPath().toStdString();
    zorvik::TZorvik window(exeDir);
    zorvik::TSignalCloser closer(window);
    window.show();
    return app.exec();
}
