/*
 * Tests how the game learns the desktop's look over D-Bus from a settings portal and keeps up with
 * it. takeSetting feeds single settings to a function without any bus. The portal cases start a
 * private bus, put a fake portal on it, tell it what to say and only then let the game's side ask
 * over a second connection. Answers and changes arrive through the event loop, so the tests wait
 * on a condition and then compare the look as a whole and the number of Changed signals. The cases
 * that need a bus daemon are skipped where there is none.
 */
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "fakeportal.h"
#include "probedgame.h"
#include "windowtesting.h"
#include "window/desktop/desktopsettings.h"

using zorvik::TDesktopLook;
using zorvik::TDesktopSettings;

// Lets a look be a column of takeSetting's table, which stores its values by meta type.
Q_DECLARE_METATYPE(TDesktopLook)

namespace {

// A setting is known by its namespace and key together: the same key under another namespace is
// another setting, which two rows of takeSetting check.
const QString Appearance = QStringLiteral("org.freedesktop.appearance");
const QString WindowManager = QStringLiteral("org.gnome.desktop.wm.preferences");

// The bound on a wait for the bus, for a stuck machine only.
constexpr int StuckBound = 120000;

// Differs from a default look in Dark alone, so comparing with it also shows that no other field
// was touched.
TDesktopLook DarkLook()
{
    TDesktopLook look;
    look.Dark = true;
    return look;
}

// What the fake portal of most cases says: a dark desktop with its buttons
// on the left and its own title font.
void SayDarkDesktop(TFakePortal& portal)
{
    // The number has to be unsigned, as the portal sends it; takeSetting's rows expect a signed 1
    // to be ignored.
    portal.Set(Appearance, QStringLiteral("color-scheme"), 1u);
    // Neither this nor the theme below has a counterpart in DarkDesktop: they are there to pass by
    // without altering the look or adding a Changed.
    portal.Set(Appearance, QStringLiteral("accent-color"), QVariant::fromValue(QDBusVariant(0.2)));
    portal.Set(WindowManager, QStringLiteral("button-layout"), QStringLiteral("close,minimize:"));
    portal.Set(WindowManager, QStringLiteral("action-double-click-titlebar"), QStringLiteral("minimize"));
    portal.Set(WindowManager, QStringLiteral("titlebar-font"), QStringLiteral("Cantarell Bold 11"));
    portal.Set(WindowManager, QStringLiteral("theme"), QStringLiteral("Adwaita"));
}

// The look that SayDarkDesktop's settings lead to, so the two have to be changed together. Middle
// click, right click and the programs' font are not said there and keep their defaults.
TDesktopLook DarkDesktop()
{
    TDesktopLook look = DarkLook();
    look.ButtonLayout = QStringLiteral("close,minimize:");
    look.DoubleClick = QStringLiteral("minimize");
    look.TitleFont = QStringLiteral("Cantarell Bold 11");
    return look;
}

QString Described(const TDesktopLook& look)
{
    // The flag goes in first and comes out as 1 or 0. The six texts then go in with a single arg
    // call, so a percent sign within one of them is not taken for a place to fill.
    return QStringLiteral("dark %1, buttons \"%2\", clicks %3/%4/%5, font \"%6\", programs' font \"%7\"")
        .arg(look.Dark)
        .arg(
            look.ButtonLayout, look.DoubleClick, look.MiddleClick, look.RightClick, look.TitleFont, look.InterfaceFont);
}

} // namespace

// What the desktop says about its look, through its portal, and what the
// game makes of it: the settings one by one, then the portal's answers,
// its changes, its silence and its absence.
class TestDesktopSettings : public QObject {
    Q_OBJECT

private slots:
    void takeSetting_data();
    void takeSetting();
    void followsThePortal_data();
    void followsThePortal();
    void silentPortalKeepsDefaults();
    void malformedAnswerIsIgnored();
    void noBus_data();
    void noBus();
    void gameShowsWithSilentPortal();
};

void TestDesktopSettings::takeSetting_data()
{
    QTest::addColumn<TDesktopLook>("before");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<TDesktopLook>("after");

    const TDesktopLook plain;
    // Starts from a default look and alters one field, so each expectation also says that the
    // other fields stay at their defaults.
    const auto with = [](auto change) {
        TDesktopLook look;
        change(look);
        return look;
    };
    const QString scheme = QStringLiteral("color-scheme");
    QTest::newRow("dark") << plain << Appearance << scheme << QVariant(1u) << DarkLook();
    // Starting from a dark look proves that the value is acted on; from a plain one, a setting
    // that was ignored would pass as well. The two rows after it start dark for the same reason.
    QTest::newRow("light after dark") << DarkLook() << Appearance << scheme << QVariant(2u) << plain;
    QTest::newRow("no preference after dark") << DarkLook() << Appearance << scheme << QVariant(0u) << plain;
    QTest::newRow("unknown scheme number is no preference")
        << DarkLook() << Appearance << scheme << QVariant(7u) << plain;
    // The type counts as much as the value: text and a signed number leave the look alone, even
    // though both say 1.
    QTest::newRow("scheme as text") << plain << Appearance << scheme << QVariant(QStringLiteral("1")) << plain;
    QTest::newRow("scheme as signed number") << plain << Appearance << scheme << QVariant(1) << plain;
    // A value may come wrapped in a variant of its own, as the portal's older Read call returns
    // it, so the wrapping has to come off before the type is looked at. The next row wraps it
    // twice, so taking off a single layer is not enough.
    QTest::newRow("scheme in a variant of its own")
        << plain << Appearance << scheme << QVariant::fromValue(QDBusVariant(1u)) << DarkLook();
    QTest::newRow("scheme in two variants")
        << plain << Appearance << scheme << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
        << DarkLook();
    QTest::newRow("unknown key") << plain << Appearance << QStringLiteral("contrast") << QVariant(1u) << plain;
    QTest::newRow("scheme of another namespace")
        << plain << QStringLiteral("org.gnome.desktop.interface") << scheme << QVariant(1u) << plain;
    QTest::newRow("button layout") << plain << WindowManager << QStringLiteral("button-layout")
                                   << QVariant(QStringLiteral("close,minimize:"))
                                   << with([](TDesktopLook& l) { l.ButtonLayout = QStringLiteral("close,minimize:"); });
    // A list is not joined into a layout; a value of the wrong type leaves the default in place.
    QTest::newRow("button layout as a list")
        << plain << WindowManager << QStringLiteral("button-layout")
        << QVariant(QStringList{QStringLiteral("close"), QStringLiteral(":")}) << plain;
    QTest::newRow("double click") << plain << WindowManager << QStringLiteral("action-double-click-titlebar")
                                  << QVariant(QStringLiteral("minimize"))
                                  << with([](TDesktopLook& l) { l.DoubleClick = QStringLiteral("minimize"); });
    QTest::newRow("middle click") << plain << WindowManager << QStringLiteral("action-middle-click-titlebar")
                                  << QVariant(QStringLiteral("lower"))
                                  << with([](TDesktopLook& l) { l.MiddleClick = QStringLiteral("lower"); });
    QTest::newRow("right click") << plain << WindowManager << QStringLiteral("action-right-click-titlebar")
                                 << QVariant(QStringLiteral("none"))
                                 << with([](TDesktopLook& l) { l.RightClick = QStringLiteral("none"); });
    // An action is taken only if it is a known one, so the default double click stays.
    QTest::newRow("unknown action") << plain << WindowManager << QStringLiteral("action-double-click-titlebar")
                                    << QVariant(QStringLiteral("fly-away")) << plain;
    QTest::newRow("action as number") << plain << WindowManager << QStringLiteral("action-right-click-titlebar")
                                      << QVariant(5u) << plain;
    QTest::newRow("title font") << plain << WindowManager << QStringLiteral("titlebar-font")
                                << QVariant(QStringLiteral("Cantarell Bold 11"))
                                << with([](TDesktopLook& l) { l.TitleFont = QStringLiteral("Cantarell Bold 11"); });
    // An empty name would leave the title without a font to use, so it counts as not said.
    QTest::newRow("empty title font") << plain << WindowManager << QStringLiteral("titlebar-font")
                                      << QVariant(QString()) << plain;
    QTest::newRow("title font in a variant of its own")
        << plain << WindowManager << QStringLiteral("titlebar-font")
        << QVariant::fromValue(QDBusVariant(QStringLiteral("Sans 10")))
        << with([](TDesktopLook& l) { l.TitleFont = QStringLiteral("Sans 10"); });
    // This key belongs to the namespace of the programs' settings; under the window manager's, in
    // the last row, it is ignored.
    QTest::newRow("programs' font") << plain << QStringLiteral("org.gnome.desktop.interface")
                                    << QStringLiteral("font-name") << QVariant(QStringLiteral("Cantarell 11"))
                                    << with([](TDesktopLook& l) { l.InterfaceFont = QStringLiteral("Cantarell 11"); });
    // The major number alone is kept: "50.5" becomes 50. Text without a number, such as "next"
    // below, leaves the field as it was.
    QTest::newRow("GNOME Shell's version")
        << plain << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion")
        << QVariant(QStringLiteral("50.5")) << with([](TDesktopLook& l) { l.ShellMajor = 50; });
    QTest::newRow("a version that is none")
        << plain << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion")
        << QVariant(QStringLiteral("next")) << plain;
    QTest::newRow("programs' font of another namespace")
        << plain << WindowManager << QStringLiteral("font-name") << QVariant(QStringLiteral("Cantarell 11")) << plain;
}

void TestDesktopSettings::takeSetting()
{
    QFETCH(TDesktopLook, before);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(TDesktopLook, after);

    // TakeSetting alters the look it is given, so it works on a copy of the row's starting look.
    TDesktopLook look = before;
    zorvik::TakeSetting(look, group, key, value);
    // The comparison covers the look as a whole, so a setting that lands in the wrong field fails
    // too.
    QVERIFY2(look == after, qPrintable(Described(look)));
}

void TestDesktopSettings::followsThePortal_data()
{
    QTest::addColumn<TFakePortal::TAnswer>("answer");
    QTest::addColumn<int>("changesOnAnswer");

    // The old portal answers key by key: one change for each that differs.
    QTest::newRow("ReadAll") << TFakePortal::TAnswer::AtOnce << 1;
    // Four is the number of fields in which DarkDesktop differs from a default look: the scheme,
    // the button layout, the double click and the title font. Another setting in SayDarkDesktop
    // that the look takes up raises it.
    QTest::newRow("portal without ReadAll") << TFakePortal::TAnswer::ReadOnly << 4;
}

// The portal's answer becomes the look, with one Changed for it; each later
// change of the desktop comes with one Changed, and a setting told again
// as it was with none.
void TestDesktopSettings::followsThePortal()
{
    QFETCH(TFakePortal::TAnswer, answer);
    QFETCH(int, changesOnAnswer);

    TPrivateBus bus;
    if (bus.Address().isEmpty()) QSKIP("no dbus-daemon (the test command installs it with tools/deps.sh)");
    // The portal has to be on the bus, and filled, before StartOn asks below; otherwise the first
    // question finds nobody or an empty desktop.
    TFakePortal portal(bus.Connect(QStringLiteral("portal")), answer);
    QVERIFY(portal.Registered());
    SayDarkDesktop(portal);

    TDesktopSettings settings;
    // Attached before StartOn, so that no Changed can go by uncounted.
    QSignalSpy changed(&settings, &TDesktopSettings::Changed);
    settings.StartOn(bus.Connect(QStringLiteral("game")));
    // Waits for at least the expected number, not for exactly that many: one Changed too many ends
    // the wait here and fails the count further down, instead of running into StuckBound.
    QVERIFY(QTest::qWaitFor([&] { return changed.count() >= changesOnAnswer; }, StuckBound));
    QVERIFY2(settings.Look() == DarkDesktop(), qPrintable(Described(settings.Look())));

    portal.Change(Appearance, QStringLiteral("color-scheme"), 2u);
    QVERIFY(QTest::qWaitFor([&] { return !settings.Look().Dark; }, StuckBound));
    // Counted from the start of the test: 2 after a single answer, 5 with the portal that is asked
    // key by key.
    QCOMPARE(changed.count(), changesOnAnswer + 1);

    // The same layout again, then a new font: only the font is a change.
    portal.Change(WindowManager, QStringLiteral("button-layout"), QStringLiteral("close,minimize:"));
    // Messages from one sender arrive in the order they were sent, so once the new font is there
    // the repeated layout has been handled too. The count then shows that the layout brought no
    // Changed of its own.
    portal.Change(WindowManager, QStringLiteral("titlebar-font"), QStringLiteral("Sans Bold 12"));
    QVERIFY(QTest::qWaitFor([&] { return settings.Look().TitleFont == QLatin1String("Sans Bold 12"); }, StuckBound));
    QCOMPARE(changed.count(), changesOnAnswer + 2);
    QCOMPARE(settings.Look().ButtonLayout, QStringLiteral("close,minimize:"));
}

// A portal that has the question but never answers: the window shows all
// the same, with GNOME's defaults, and the answer is still taken whenever
// it comes.
void TestDesktopSettings::silentPortalKeepsDefaults()
{
    TPrivateBus bus;
    if (bus.Address().isEmpty()) QSKIP("no dbus-daemon (the test command installs it with tools/deps.sh)");
    // Held keeps the answer back until Release is called, so the test decides when the silence
    // ends.
    TFakePortal portal(bus.Connect(QStringLiteral("portal")), TFakePortal::TAnswer::Held);
    QVERIFY(portal.Registered());
    SayDarkDesktop(portal);

    TDesktopSettings settings;
    QSignalSpy changed(&settings, &TDesktopSettings::Changed);
    settings.StartOn(bus.Connect(QStringLiteral("game")));
    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle());
    // Makes sure that the question has reached the portal. Without this wait, the defaults checked
    // below could merely mean that nothing was asked yet.
    QVERIFY(QTest::qWaitFor([&] { return portal.Calls() == 1; }, StuckBound));
    QVERIFY(QTest::qWaitForWindowExposed(&f.Window));
    QVERIFY(settings.Look() == TDesktopLook());
    QCOMPARE(changed.count(), 0);

    // One answer with four differing fields has to come out as one Changed, as in the ReadAll
    // case, however late it is.
    portal.Release();
    QVERIFY(QTest::qWaitFor([&] { return changed.count() == 1; }, StuckBound));
    QVERIFY2(settings.Look() == DarkDesktop(), qPrintable(Described(settings.Look())));
}

// An answer of another shape than ReadAll's changes nothing; the changes
// that follow it are taken as ever.
void TestDesktopSettings::malformedAnswerIsIgnored()
{
    TPrivateBus bus;
    if (bus.Address().isEmpty()) QSKIP("no dbus-daemon (the test command installs it with tools/deps.sh)");
    TFakePortal portal(bus.Connect(QStringLiteral("portal")), TFakePortal::TAnswer::Malformed);
    QVERIFY(portal.Registered());
    SayDarkDesktop(portal);

    TDesktopSettings settings;
    QSignalSpy changed(&settings, &TDesktopSettings::Changed);
    settings.StartOn(bus.Connect(QStringLiteral("game")));
    // An ignored answer sends no signal to wait for. The test waits for the question instead and
    // then uses a later change as its mark.
    QVERIFY(QTest::qWaitFor([&] { return portal.Calls() == 1; }, StuckBound));
    // Sent after the answer, so taken after it.
    portal.Change(WindowManager, QStringLiteral("action-right-click-titlebar"), QStringLiteral("lower"));
    // The count is 1 with the right click alone in the look, so the malformed answer brought
    // neither a Changed nor any of the dark desktop's settings.
    QVERIFY(QTest::qWaitFor([&] { return changed.count() == 1; }, StuckBound));
    TDesktopLook expected;
    expected.RightClick = QStringLiteral("lower");
    QVERIFY2(settings.Look() == expected, qPrintable(Described(settings.Look())));
}

void TestDesktopSettings::noBus_data()
{
    QTest::addColumn<bool>("sessionBus");

    QTest::newRow("a bus that is not there") << false;
    QTest::newRow("a session bus that is not there") << true;
}

// No bus at all: the defaults, and the window shows.
void TestDesktopSettings::noBus()
{
    QFETCH(bool, sessionBus);

    // Gives a path that is sure to be free: the directory is new and empty, so the address built
    // from it names a socket that does not exist.
    QTemporaryDir nowhere;
    QVERIFY(nowhere.isValid());
    const QString address = QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("bus"));
    TDesktopSettings settings;
    QSignalSpy changed(&settings, &TDesktopSettings::Changed);
    // The two ways in are tested apart: Start finds the session bus by itself, through the
    // environment, while StartOn is handed a connection that has already failed. Qt opens the
    // session bus once per process and keeps it, so the address has to be set before the first
    // use.
    if (sessionBus) {
        // Nothing in this test asked for the session bus before.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        settings.Start();
    } else {
        settings.StartOn(QDBusConnection::connectToBus(address, QStringLiteral("nowhere")));
    }
    TWindowFixture f;
    QVERIFY(f.ShowInTheMiddle());
    // Gives whatever was queued by the failed connection its turn, so that a Changed sent late is
    // counted below.
    QCoreApplication::processEvents();
    QVERIFY(settings.Look() == TDesktopLook());
    QCOMPARE(changed.count(), 0);
}

// The real game on a desktop whose portal never answers: its window comes
// up, in the platform's light colours.
void TestDesktopSettings::gameShowsWithSilentPortal()
{
    // The bus lives as long as this variable, so it has to be declared before the portal and stay
    // until the game has run.
    TPrivateBus bus;
    if (bus.Address().isEmpty()) QSKIP("no dbus-daemon (the test command installs it with tools/deps.sh)");
    TFakePortal portal(bus.Connect(QStringLiteral("portal")), TFakePortal::TAnswer::Held);
    QVERIFY(portal.Registered());
    SayDarkDesktop(portal);

    // The address goes into an environment meant for the game alone; this process's own variables
    // are not touched.
    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    const TProbedWindow game = RunProbedGame(desktop);
    QVERIFY2(game.Failure.isEmpty(), qPrintable(game.Failure));
    // Lightness runs from 0 to 255, so 160 lies clearly on the light side: a grey of 239 passes
    // and one of 48 does not. The portal's dark scheme is being held back, so it must not show in
    // the window.
    QVERIFY2(QColor(game.WindowColour).lightness() > 160, qPrintable(game.WindowColour));
    // The game did ask: the question reached the portal.
    QVERIFY(QTest::qWaitFor([&] { return portal.Calls() == 1; }, StuckBound));
}

ZORVIK_WINDOW_TEST_MAIN(TestDesktopSettings)
#include "tst_desktopsettings.moc"
