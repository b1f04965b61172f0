#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

#include "probedgame.h"
#include "textcontrast.h"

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

} // namespace

// The real game under Debian's qt6ct platform theme, set up with a dark
// colour scheme and a large font, as a player of a desktop without a theme
// of its own would set it.
class TestPlatformTheme : public QObject {
    Q_OBJECT

private slots:
    void darkSchemeAndLargeFont();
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
    QCOMPARE(themed.Controls.keys(), plain.Controls.keys());
    for (auto control = plain.Controls.cbegin(); control != plain.Controls.cend(); ++control) {
        const TProbedControl& seen = themed.Controls.value(control.key());
        QVERIFY2(seen.Place == control->Place, qPrintable(control.key()));
        QVERIFY2(seen.Face == control->Face && seen.PixelSize == control->PixelSize, qPrintable(control.key()));
    }
    QCOMPARE(plain.Controls.value(QStringLiteral("Label4")).Face, QStringLiteral("IPAPGothic"));
    for (const char* name : {"Label4", "Label5", "Label6", "Label7"}) {
        const QRect place = themed.Controls.value(QLatin1String(name)).Place;
        QImage white(place.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        const double contrast = testing::TextContrast(themed.Shot.copy(place), white);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(QLatin1String(name)).arg(contrast)));
    }
}

QTEST_GUILESS_MAIN(TestPlatformTheme)
#include "tst_platformtheme.moc"
