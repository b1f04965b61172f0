/*
 * Prepares the application and ties together the objects one run of the game needs.
 * SetUpApplication comes after the application object and before a TGameSession, whose constructor
 * builds the window and, without a Japanese font, queues the warning.
 */
#include "window/gamesession.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include "dialogs/gamedialog.h"
#include "platform/settingspath.h"
#include "resources/gameresources.h"

namespace zorvik {

namespace {

const QString NoJapaneseFontText =
    QStringLiteral("No font that can show Japanese is installed, so the game's texts show as empty boxes.\n"
                   "Install the Debian package fonts-ipafont-gothic or fonts-noto-cjk and start the game again:\n\n"
                   "    sudo apt install fonts-ipafont-gothic\n\n"
                   "日本語を表示できるフォントがありません。"
                   "fonts-ipafont-gothic か fonts-noto-cjk を入れてから、もう一度起動してください。");

} // namespace

void SetUpApplication()
{
    InstallGameFonts();
    QApplication::setFont(GameFont());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(GamePicture(TPicture::Icon))));
    // Lets a desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zorvik.Zorvik2"));
    KeepModalWindowsActive();
}

// Members are built in the order the class declares them and destroyed in reverse, so the dice and
// the store outlive the window that is given them.
TGameSession::TGameSession(const std::filesystem::path& exeDir)
    : FStore(exeDir)
    , FWindow(FDice, FStore)
    , FCloser(FWindow)
{
    // A zero timer fires once the event loop runs, after main has shown the window; with FWindow
    // as its context it is dropped should the window go first.
    if (!CanShowJapanese()) QTimer::singleShot(0, &FWindow, [this] { SayNoJapaneseFont(FWindow); });
}

void SayNoJapaneseFont(QWidget& window)
{
    TGameMessageBox box(QMessageBox::Warning, QStringLiteral("Zorvik 2"), NoJapaneseFontText, QMessageBox::Ok, &window);
    // In the desktop's own font: the game's is the very thing that is missing.
    box.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    box.exec();
}

std::filesystem::path GameFolder()
{
    std::filesystem::path folder = ExecutableDir();
    // Qt can tell this path only once the application object exists.
    if (folder.empty()) folder = QCoreApplication::applicationDirPath().toStdString();
    return folder;
}

} // namespace zorvik
