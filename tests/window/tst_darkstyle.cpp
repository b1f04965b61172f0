/*
 * Checks how the game picks its colours, against a fake settings portal on a private bus. One test
 * asks PlayerChoseLook about environment variables and arguments; the other changes the portal's
 * colour scheme while windows are up and compares their palettes before and after. Application
 * palette and environment are shared by the whole process, so each test has to put back what it
 * changes.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "fakeportal.h"
#include "textcontrast.h"
#include "windowtesting.h"
#include "dialogs/zvkopt.h"
#include "window/desktop/desktopsettings.h"
#include "window/desktop/desktopstyle.h"

using namespace windowtesting;

namespace {

const QString Appearance = QStringLiteral("org.freedesktop.appearance");
const QString Scheme = QStringLiteral("color-scheme");
// In milliseconds, two minutes; a wait returns as soon as its condition holds, so only a stuck run
// takes this long.
constexpr int StuckBound = 120000;

// A platform that is dark by itself, as a platform theme hands it over.
QPalette DarkPlatform()
{
    // The order is window text, button, light, dark, mid, text, bright text, base, window: the
    // button face is 0x424245 and the window behind it 0x222020.
    QPalette dark(QColor(0xffffff), QColor(0x424245), QColor(0x979797), QColor(0x302f2e), QColor(0x4a4947),
        QColor(0xffffff), QColor(0xffffff), QColor(0x3d3d3d), QColor(0x222020));
    dark.setColor(QPalette::ButtonText, QColor(0xffffff));
    return dark;
}

// The face and its text in the given button colours.
QString OffFace(const QWidget& widget, const QPalette& colours)
{
    // The widget's Window colours are held against the Button colours of the palette, since these
    // faces are painted like a button. Empty means they match; otherwise the result is the message
    // to fail with.
    const QPalette& palette = widget.palette();
    if (palette.color(QPalette::Window) == colours.color(QPalette::Button)
        && palette.color(QPalette::WindowText) == colours.color(QPalette::ButtonText))
        return {};
    return QStringLiteral("%1 on %2 with %3 text, not %4 with %5")
        .arg(widget.objectName(), palette.color(QPalette::Window).name(), palette.color(QPalette::WindowText).name(),
            colours.color(QPalette::Button).name(), colours.color(QPalette::ButtonText).name());
}

// White with black text, as the board and the legend always are.
bool White(const QWidget& widget)
{
    return widget.palette().color(QPalette::Window) == Qt::white
        && widget.palette().color(QPalette::WindowText) == Qt::black;
}

} // namespace

// The game's windows on a desktop that turns dark and light again while
// they are up.
class TestDarkStyle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playerChoseLook_data();
    void playerChoseLook();
    void followsTheDesktop_data();
    void followsTheDesktop();

private:
    // The application's palette before any test changed it, which cleanup puts back.
    QPalette FPlatform;
};

// The tests need a light start: on a dark palette the turn to dark would show no difference.
void TestDarkStyle::initTestCase()
{
    FPlatform = QApplication::palette();
    QVERIFY(!zorvik::IsDarkPalette(FPlatform));
    QVERIFY(zorvik::IsDarkPalette(zorvik::DarkDesktopPalette()));
}

// Runs after every data row, failed ones too, so a dark platform palette does not reach the next
// row. Events still posted are delivered here rather than in the middle of that row.
void TestDarkStyle::cleanup()
{
    QApplication::setPalette(FPlatform);
    QCoreApplication::sendPostedEvents();
}

// An empty variable name means that the row sets none. The first row's -stylesheet begins like
// -style but is another option, and a platform theme that is set but empty counts as no choice.
void TestDarkStyle::playerChoseLook_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("chose");

    QTest::newRow("nothing chosen") << QByteArray() << QByteArray() << QStringList{QStringLiteral("-stylesheet=a")}
                                    << false;
    QTest::newRow("platform theme") << QByteArray("QT_QPA_PLATFORMTHEME") << QByteArray("qt6ct") << QStringList()
                                    << true;
    QTest::newRow("empty platform theme")
        << QByteArray("QT_QPA_PLATFORMTHEME") << QByteArray("") << QStringList() << false;
    QTest::newRow("style variable") << QByteArray("QT_STYLE_OVERRIDE") << QByteArray("fusion") << QStringList() << true;
    QTest::newRow("-style fusion") << QByteArray() << QByteArray()
                                   << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")} << true;
    QTest::newRow("-style=fusion") << QByteArray() << QByteArray() << QStringList{QStringLiteral("-style=fusion")}
                                   << true;
    QTest::newRow("--style fusion") << QByteArray() << QByteArray()
                                    << QStringList{QStringLiteral("--style"), QStringLiteral("fusion")} << true;
}

void TestDarkStyle::playerChoseLook()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, arguments);
    QFETCH(bool, chose);

    // Both variables are cleared first, so that the desktop running the test cannot decide a row.
    const QByteArray theme = qgetenv("QT_QPA_PLATFORMTHEME"), style = qgetenv("QT_STYLE_OVERRIDE");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("QT_STYLE_OVERRIDE");
    if (!variable.isEmpty()) qputenv(variable.constData(), value);
    // texts owns the characters that argv points to, so it is filled completely before the first
    // pointer is taken and must not change after that. The first entry stands where the program's
    // name goes.
    QList<QByteArray> texts{QByteArrayLiteral("zorvik")};
    for (const QString& argument : arguments) texts += argument.toUtf8();
    QList<char*> argv;
    for (QByteArray& text : texts) argv += text.data();
    const bool seen = zorvik::PlayerChoseLook(int(argv.size()), argv.data());
    // Restored before the comparison, because a failing QCOMPARE returns at once. A null value
    // means the variable was not set, an empty one that it was set to nothing, and each is put
    // back as it was.
    for (auto [name, kept] : {std::pair("QT_QPA_PLATFORMTHEME", theme), std::pair("QT_STYLE_OVERRIDE", style)})
        kept.isNull() ? qunsetenv(name) : qputenv(name, kept);
    QCOMPARE(seen, chose);
}

void TestDarkStyle::followsTheDesktop_data()
{
    QTest::addColumn<bool>("platformDark");

    QTest::newRow("light platform") << false;
    QTest::newRow("platform dark by itself") << true;
}

// The desktop turns dark with the main window and the scores dialog up:
// the control panel and the dialog take the dark button face, unless the
// platform's colours were dark already, and every text stays readable; the
// board and the legend stay white. Light again, the platform's colours are
// back.
void TestDarkStyle::followsTheDesktop()
{
    QFETCH(bool, platformDark);

    TPrivateBus bus;
    if (bus.Address().isEmpty()) QSKIP("no dbus-daemon (the test command installs it with tools/deps.sh)");
    TFakePortal portal(bus.Connect(QStringLiteral("portal")), TFakePortal::TAnswer::AtOnce);
    QVERIFY(portal.Registered());
    // In this setting 1 asks for dark, 2 for light and 0 states no preference. The test starts at
    // 2, goes to 1 and ends at 0, so the way back to light is tried without an explicit wish for
    // it.
    portal.Set(Appearance, Scheme, 2u);
    // Set before the style object exists, so that it finds these colours as the platform's own.
    if (platformDark) QApplication::setPalette(DarkPlatform());
    const QPalette platform = QApplication::palette();

    zorvik::TDesktopSettings settings;
    zorvik::TDarkPalette style(settings);
    // Watches from before StartOn, so the counts of 1 and 2 awaited below leave no room for a
    // signal caused by the light value at the start.
    QSignalSpy changed(&settings, &zorvik::TDesktopSettings::Changed);
    settings.StartOn(bus.Connect(QStringLiteral("game")));
    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle());
    zorvik::TOptFrm scores(&f.Window, zorvik::THighScores(), 1);
    scores.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scores));
    // The portal must have been asked before the setting changes; otherwise the first answer could
    // already be dark and no turn would be tested.
    QVERIFY(QTest::qWaitFor([&] { return portal.Calls() == 1; }, StuckBound));
    QWidget* panel = f.Window.findChild<QWidget*>(QStringLiteral("Panel1"));
    QWidget* legend = f.Window.findChild<QWidget*>(QStringLiteral("Panel2"));
    QVERIFY(panel && legend);

    portal.Change(Appearance, Scheme, 1u);
    QVERIFY(QTest::qWaitFor([&] { return changed.count() == 1; }, StuckBound));
    // Delivers what the change has posted before any widget's palette is read.
    QCoreApplication::sendPostedEvents();
    // A platform that is dark by itself keeps its own colours; only a light one gets the game's
    // dark palette.
    const QPalette expected = platformDark ? platform : zorvik::DarkDesktopPalette();
    for (QWidget* face : {panel, static_cast<QWidget*>(&scores)}) {
        const QString off = OffFace(*face, expected);
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }
    QVERIFY(White(f.Window) && White(*legend));
    QStringList faint;
    for (QWidget* window : {static_cast<QWidget*>(&f.Window), static_cast<QWidget*>(&scores)})
        for (QWidget* control : TextControls(*window)) {
            const double contrast = testing::TextContrast(*control);
            // Disabled controls are passed over. An enabled one at 4.49 is listed and one at 4.5
            // passes; collecting them first lets one failure name them all.
            if (control->isEnabled() && contrast < 4.5)
                faint += QStringLiteral("%1 %2 : 1").arg(control->objectName()).arg(contrast, 0, 'f', 2);
        }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral(", "))));

    portal.Change(Appearance, Scheme, 0u);
    QVERIFY(QTest::qWaitFor([&] { return changed.count() == 2; }, StuckBound));
    QCoreApplication::sendPostedEvents();
    // The whole palette has to be equal, not just the colours OffFace looks at, so a role left
    // dark is caught too.
    QVERIFY(QApplication::palette() == platform);
    for (QWidget* face : {panel, static_cast<QWidget*>(&scores)}) {
        const QString off = OffFace(*face, platform);
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }
    QVERIFY(White(f.Window) && White(*legend));
}

ZORVIK_WINDOW_TEST_MAIN(TestDarkStyle)
#include "tst_darkstyle.moc"
