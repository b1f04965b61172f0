#include <QApplication>
#include <QIcon>

#include "gameresources.h"
#include "settingspath.h"
#include "signalcloser.h"
#include "tzorvik.h"

#ifdef ZORVIK_QUIT_AFTER_FIRST_PAINT
#include <QTimer>

namespace {

// The start-up measurement build ends the session as soon as the first board
// has been painted, so the time from exec to a playable window can be taken.
class TQuitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QApplication::quit);  // after the paint is done
        return QObject::eventFilter(watched, event);
    }
};

} // namespace
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zorvik::InstallGameResources();
    zorvik::InstallGameFonts();
    QApplication::setFont(zorvik::GameFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/zorvik.xpm")));
    // Lets a desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zorvik.Zorvik2"));

    std::filesystem::path exeDir = zorvik::ExecutableDir();
    if (exeDir.empty()) exeDir = QCoreApplication::applicationDirPath().toStdString();
    zorvik::TZorvik window(exeDir);
    zorvik::TSignalCloser closer(window);
#ifdef ZORVIK_QUIT_AFTER_FIRST_PAINT
    TQuitAfterFirstPaint quitter;
    window.findChild<QWidget*>(QStringLiteral("BoardView"))->installEventFilter(&quitter);
#endif
    window.show();
    return app.exec();
}
