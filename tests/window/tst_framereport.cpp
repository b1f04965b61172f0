#include <QLibraryInfo>
#include <QTest>
#include <QVersionNumber>
#include <QWindow>

#include <memory>

#include "dialogs/gamedialog.h"
#include "windowtesting.h"

using namespace windowtesting;

namespace {

// Counts the update requests one window gets. It watches the whole
// application, so it sees them before the window's own filters do.
class TUpdateRequests : public QObject {
public:
    QWindow* FWindow = nullptr;
    int FSeen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWindow && event->type() == QEvent::UpdateRequest) ++FSeen;
        return false;
    }
};

} // namespace

// Where Qt's Wayland platform could abort the game as a window hides, every
// window of the game waits for its last frame to be shown first.
class TestFrameReport : public QObject {
    Q_OBJECT

private slots:
    void hideRacesFrameReport_data();
    void hideRacesFrameReport();
    void windowsWaitForTheirLastFrameAsTheyHide_data();
    void windowsWaitForTheirLastFrameAsTheyHide();
};

void TestFrameReport::hideRacesFrameReport_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<bool>("races");

    QTest::newRow("Wayland, Qt 6.4.2 (Debian 12)") << QStringLiteral("wayland") << QStringLiteral("6.4.2") << true;
    QTest::newRow("Wayland with EGL, Qt 6.4.0") << QStringLiteral("wayland-egl") << QStringLiteral("6.4.0") << true;
    QTest::newRow("Wayland, Qt 6.4.3 (mended)") << QStringLiteral("wayland") << QStringLiteral("6.4.3") << false;
    QTest::newRow("Wayland, Qt 6.5.0") << QStringLiteral("wayland") << QStringLiteral("6.5.0") << false;
    QTest::newRow("Wayland, Qt 6.8.2 (Debian 13)") << QStringLiteral("wayland") << QStringLiteral("6.8.2") << false;
    QTest::newRow("X11, Qt 6.4.2") << QStringLiteral("xcb") << QStringLiteral("6.4.2") << false;
    QTest::newRow("offscreen, Qt 6.4.2") << QStringLiteral("offscreen") << QStringLiteral("6.4.2") << false;
}

void TestFrameReport::hideRacesFrameReport()
{
    QFETCH(QString, platform);
    QFETCH(QString, qt);
    QFETCH(bool, races);

    QCOMPARE(zorvik::HideRacesFrameReport(platform, QVersionNumber::fromString(qt)), races);
}

void TestFrameReport::windowsWaitForTheirLastFrameAsTheyHide_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("main window") << "main window";
    QTest::newRow("dialog") << "dialog";
    QTest::newRow("message box") << "message box";
}

// A window hidden right after it repainted: on the platform with the race
// its hide waits for the update request that tells no frame is outstanding;
// elsewhere it hides at once.
void TestFrameReport::windowsWaitForTheirLastFrameAsTheyHide()
{
    QFETCH(QString, kind);

    std::unique_ptr<TWindowFixture> game;
    std::unique_ptr<QWidget> owned;
    QWidget* window = nullptr;
    if (kind == QLatin1String("main window")) {
        game = std::make_unique<TWindowFixture>();
        window = &game->Window;
    } else if (kind == QLatin1String("dialog")) {
        owned = std::make_unique<zorvik::TGameDialog>(nullptr);
        owned->resize(200, 100);
        window = owned.get();
    } else {
        owned = std::make_unique<zorvik::TGameMessageBox>(
            QMessageBox::Information, QStringLiteral("情報"), QStringLiteral("OK?"), QMessageBox::Ok);
        window = owned.get();
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->repaint(); // a frame the compositor has yet to show
    TUpdateRequests requests;
    requests.FWindow = window->windowHandle();
    qApp->installEventFilter(&requests);

    window->hide();

    qApp->removeEventFilter(&requests);
    QVERIFY(window->isHidden());
    const bool races = zorvik::HideRacesFrameReport(QGuiApplication::platformName(), QLibraryInfo::version());
    QCOMPARE(requests.FSeen > 0, races);
}

ZORVIK_WINDOW_TEST_MAIN(TestFrameReport)
#include "tst_framereport.moc"
