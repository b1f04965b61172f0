#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QHash>
#include <QTest>
#include <QVersionNumber>

#include "probedgame.h"
#include "textcontrast.h"
#include "virtualdisplay.h"

#include <tuple>
#include <utility>

namespace {

const QString Qt6ctPlugin = QStringLiteral("/platformthemes/libqt6ct.so");
const QString DarkScheme = QStringLiteral("/usr/share/qt6ct/colors/darker.conf");

// qt6ct's settings: its dark colour scheme in Qt's own style, and 14-point
// DejaVu Sans for every program.
const QByteArray Qt6ctSettings = "[Appearance]\n"
                                 "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                                 "custom_palette=true\n"
                                 "style=Fusion\n"
                                 "\n"
                                 "[Fonts]\n"
                                 "general=\"DejaVu Sans,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
                                 "fixed=\"DejaVu Sans Mono,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n";

// Where a control of `themed` differs from the same control in `plain` in
// its place, its size or its face; empty when none does.
QString MovedOrRestyled(const TProbedWindow& plain, const TProbedWindow& themed)
{
    if (themed.Controls.keys() != plain.Controls.keys()) return QStringLiteral("other controls");
    for (auto control = plain.Controls.cbegin(); control != plain.Controls.cend(); ++control) {
        const TProbedControl& seen = themed.Controls.value(control.key());
        if (seen.Place != control->Place || seen.Face != control->Face || seen.PixelSize != control->PixelSize)
            return control.key();
    }
    return {};
}

// The contrast of the text in `area` against its background, which is the
// colour most of the area has.
double ContrastInArea(const QImage& area)
{
    QHash<QRgb, int> counts;
    const QImage pixels = area.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) ++counts[pixels.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (count.value() > most) std::tie(background, most) = std::pair(count.key(), count.value());
    QImage behind(pixels.size(), QImage::Format_RGB32);
    behind.fill(background);
    return testing::TextContrast(pixels, behind);
}

} // namespace

// The real game under Debian's qt6ct platform theme, set up with a dark
// colour scheme and a large font, as a player of a desktop without a theme
// of its own would set it.
class TestPlatformTheme : public QObject {
    Q_OBJECT

private slots:
    void darkSchemeAndLargeFont();
    void gtkDarkTheme();
};

void TestPlatformTheme::darkSchemeAndLargeFont()
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + Qt6ctPlugin)
        || !QFileInfo::exists(DarkScheme))
        QSKIP("qt6ct is not installed (the test command installs it with tools/deps.sh)");

    const TProbedWindow plain = RunProbedGame({});
    QVERIFY2(plain.Failure.isEmpty(), qPrintable(plain.Failure));

    QTemporaryDir config;
    QVERIFY(config.isValid() && QDir(config.path()).mkpath(QStringLiteral("qt6ct")));
    QFile settings(config.filePath(QStringLiteral("qt6ct/qt6ct.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write(Qt6ctSettings) == Qt6ctSettings.size());
    settings.close();
    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
    desktop.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const TProbedWindow themed = RunProbedGame(desktop);
    QVERIFY2(themed.Failure.isEmpty(), qPrintable(themed.Failure));

    // The theme had its way with the application before the picture: its
    // colours, and under Qt 6.4 its font too, in place of the one the game
    // set for the application; Debian 13 (Qt 6.8 and its qt6ct) lets a font
    // the program set stand.
    QCOMPARE(themed.WindowColour, QStringLiteral("#222020"));
    if (QLibraryInfo::version() < QVersionNumber(6, 8))
        QVERIFY2(
            themed.ApplicationFont.startsWith(QLatin1String("DejaVu Sans,14,")), qPrintable(themed.ApplicationFont));

    // Every control in its place, its size and the game's face, as without
    // the theme; the legend's texts dark on their white.
    const QString moved = MovedOrRestyled(plain, themed);
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
    QCOMPARE(plain.Controls.value(QStringLiteral("Label4")).Face, QStringLiteral("IPAPGothic"));
    for (const char* name : {"Label4", "Label5", "Label6", "Label7"}) {
        const QRect place = themed.Controls.value(QLatin1String(name)).Place;
        QImage white(place.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        const double contrast = testing::TextContrast(themed.Shot.copy(place), white);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(QLatin1String(name)).arg(contrast)));
    }
}

// The real game under GTK's dark Adwaita, through Qt's GTK platform theme,
// which needs a real X display: the way a GNOME desktop turns Qt programs
// dark, and from Qt 6.5 on a colour scheme that Qt takes up by itself. Every
// text of the window stays readable: the legend dark on its white, the
// panel's labels and counters light on the dark button face.
void TestPlatformTheme::gtkDarkTheme()
{
    if (!QFileInfo::exists(
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so")))
        QSKIP("Qt's GTK platform theme is not installed (the test command installs it with tools/deps.sh)");
    TVirtualDisplay display;
    if (display.Name().isEmpty()) QSKIP("no Xvfb (the test command installs it with tools/deps.sh)");

    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    desktop.insert(QStringLiteral("DISPLAY"), display.Name());
    const TProbedWindow plain = RunProbedGame(desktop);
    QVERIFY2(plain.Failure.isEmpty(), qPrintable(plain.Failure));
    desktop.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    desktop.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    const TProbedWindow themed = RunProbedGame(desktop);
    QVERIFY2(themed.Failure.isEmpty(), qPrintable(themed.Failure));

    QVERIFY2(QColor(themed.WindowColour).lightness() < 96, qPrintable(themed.WindowColour));
    if (QLibraryInfo::version() >= QVersionNumber(6, 5)) QCOMPARE(themed.ColourScheme, QStringLiteral("dark"));
    const QString moved = MovedOrRestyled(plain, themed);
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "EditStage",
             "EditTeleport", "EditScore", "EditRest", "BtnTeleport", "BtnNewGame"}) {
        const double contrast = ContrastInArea(themed.Shot.copy(themed.Controls.value(QLatin1String(name)).Place));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(QLatin1String(name)).arg(contrast)));
    }
}

QTEST_GUILESS_MAIN(TestPlatformTheme)
#include "tst_platformtheme.moc"
