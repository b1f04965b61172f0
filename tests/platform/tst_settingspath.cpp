/*
 * Checks where the settings file is placed, in two layers. A table first drives ChooseSettingsPath
 * with hand-made facts, so the order of preference is tested apart from the machine. Then
 * SettingsPath runs against a temporary folder whose permissions and XDG_CONFIG_HOME change step
 * by step, each step relying on the state the one before left. Last, ExecutableDir is held against
 * Qt's own answer.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "childprocess.h"
#include "platform/settingspath.h"

#include <optional>
#include <unistd.h>

using zorvik::TSettingsPlace;

// Lets QTest::addColumn and QFETCH carry this type through the table's QVariant storage.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

// A variable that is absent, which the table keeps apart from one that is set but empty.
const std::optional<std::string> Unset;

} // namespace

// Where the records live: beside the executable while that works, in the
// player's configuration directory for an installed copy.
class TestSettingsPath : public QObject {
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void probesFileSystemAndEnvironment();
    void executableDir();
};

void TestSettingsPath::choose_data()
{
    QTest::addColumn<bool>("fileBeside");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<std::optional<std::string>>("xdg");
    QTest::addColumn<std::optional<std::string>>("home");
    QTest::addColumn<QString>("expected");

    const auto xdg = std::optional<std::string>("/x/cfg");
    const auto home = std::optional<std::string>("/home/p");
    // An existing file wins even though its folder is read-only and both variables are usable.
    QTest::newRow("file beside a read-only executable") << true << false << xdg << home << "/opt/z/Zorvik.ini";
    QTest::newRow("writable directory without file") << false << true << xdg << home << "/opt/z/Zorvik.ini";
    QTest::newRow("installed: XDG_CONFIG_HOME") << false << false << xdg << home << "/x/cfg/zorvik/Zorvik.ini";
    // Unset, empty and relative values of XDG_CONFIG_HOME all count as not given, so the path is
    // built from home plus .config.
    QTest::newRow("installed: XDG_CONFIG_HOME unset")
        << false << false << Unset << home << "/home/p/.config/zorvik/Zorvik.ini";
    QTest::newRow("installed: XDG_CONFIG_HOME empty")
        << false << false << std::optional<std::string>("") << home << "/home/p/.config/zorvik/Zorvik.ini";
    QTest::newRow("installed: XDG_CONFIG_HOME relative")
        << false << false << std::optional<std::string>("cfg") << home << "/home/p/.config/zorvik/Zorvik.ini";
    // With a relative home as well, nothing is left but the executable's folder, writable or not.
    QTest::newRow("installed, no usable home")
        << false << false << Unset << std::optional<std::string>("rel") << "/opt/z/Zorvik.ini";
}

void TestSettingsPath::choose()
{
    QFETCH(bool, fileBeside);
    QFETCH(bool, writable);
    QFETCH(std::optional<std::string>, xdg);
    QFETCH(std::optional<std::string>, home);
    QFETCH(QString, expected);

    TSettingsPlace place;
    place.ExeDir = "/opt/z";
    place.FileBesideExe = fileBeside;
    place.ExeDirWritable = writable;
    place.XdgConfigHome = xdg;
    place.Home = home;
    QCOMPARE(QString::fromStdString(zorvik::ChooseSettingsPath(place).string()), expected);
}

void TestSettingsPath::probesFileSystemAndEnvironment()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exeDir = dir.filePath("bin");
    QVERIFY(QDir().mkpath(exeDir));
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty array for both an unset and an empty variable, so this flag decides
    // between putting it back and removing it.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // A failed check returns from the function at once, so the clean-up hangs on scope. Being
    // declared after dir, the guard runs before dir is destroyed, and the folder has its
    // permissions back when it is deleted.
    auto restore = qScopeGuard([&] {
        if (hadXdg)
            qputenv("XDG_CONFIG_HOME", oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QFile::setPermissions(exeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    qputenv("XDG_CONFIG_HOME", dir.filePath("cfg").toUtf8());
    const std::string beside = (exeDir + "/Zorvik.ini").toStdString();
    const std::string xdg = dir.filePath("cfg/zorvik/Zorvik.ini").toStdString();

    QCOMPARE(zorvik::SettingsPath(exeDir.toStdString()).string(), beside);

    QVERIFY(QFile::setPermissions(exeDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Root writes anywhere, so an ordinary user looks.
    QCOMPARE(testing::InChild(
                 dir.path().toStdString(), true, [&] { return zorvik::SettingsPath(exeDir.toStdString()).string(); }),
        xdg);

    // A folder that may be written but not searched cannot take the file either.
    QVERIFY(QFile::setPermissions(exeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(testing::InChild(
                 dir.path().toStdString(), true, [&] { return zorvik::SettingsPath(exeDir.toStdString()).string(); }),
        xdg);

    // Creating the file needs write and search permission, so both return before the folder is
    // made read-only again.
    QVERIFY(QFile::setPermissions(exeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QFile file(exeDir + "/Zorvik.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::setPermissions(exeDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // No child is needed here: the file's presence settles the answer, whether or not the user
    // could write.
    QCOMPARE(zorvik::SettingsPath(exeDir.toStdString()).string(), beside);
}

void TestSettingsPath::executableDir()
{
    // applicationDirPath needs a live application object, which the main macro below creates.
    QCOMPARE(QString::fromStdString(zorvik::ExecutableDir().string()), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(TestSettingsPath)
#include "tst_settingspath.moc"
