#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "releasetesting.h"

using namespace zorvik::release;

// The step of `cmake --install` that writes the desktop entry
// (cmake/desktopentry.cmake), run on its own as the install runs it, for
// the prefixes and folders a player or a packager may choose: the program
// the entry starts, whether GLib's own launcher really starts it, and where
// the entry goes.
class TestDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void execLine_data();
    void execLine();
    void launcherStartsTheGame_data();
    void launcherStartsTheGame();
    void entryGoesWhereFilesGo_data();
    void entryGoesWhereFilesGo();

private:
    // Runs the step with these install variables; an empty `destdir` runs
    // it without DESTDIR.
    TRun InstallEntry(const QString& prefix, const QString& bindir, const QString& datadir, const QString& destdir);

    QString FId;
    QTemporaryDir FBuild;
};

void TestDesktopEntry::initTestCase()
{
    FId = DesktopId();
    QVERIFY(!FId.isEmpty());
    QVERIFY(FBuild.isValid());
}

TRun TestDesktopEntry::InstallEntry(
    const QString& prefix, const QString& bindir, const QString& datadir, const QString& destdir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    if (!destdir.isEmpty()) env.insert(QStringLiteral("DESTDIR"), destdir);
    return Run(QStringLiteral(ZORVIK_CMAKE_COMMAND),
        {QStringLiteral("-DZORVIK_ENTRY_SOURCE=%1/%2.desktop").arg(QStringLiteral(ZORVIK_DESKTOP_DIR), FId),
            QStringLiteral("-DZORVIK_ENTRY_BUILD_DIR=") + FBuild.path(),
            QStringLiteral("-DZORVIK_ENTRY_BINDIR=") + bindir, QStringLiteral("-DZORVIK_ENTRY_DATADIR=") + datadir,
            QStringLiteral("-DCMAKE_INSTALL_PREFIX=") + prefix, QStringLiteral("-P"),
            QStringLiteral(ZORVIK_SOURCE_DIR "/cmake/desktopentry.cmake")},
        env);
}

void TestDesktopEntry::execLine_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("bindir");
    QTest::addColumn<QString>("exec"); // as written in the file; null: the install refuses

    const QString bin = QStringLiteral("bin");
    const QString name = QStringLiteral("zorvik");
    // Folders on every user's PATH: the game by its name.
    QTest::newRow("/usr/bin") << QStringLiteral("/usr") << bin << name;
    QTest::newRow("/usr/games") << QStringLiteral("/usr") << QStringLiteral("games") << name;
    QTest::newRow("/usr/local/bin") << QStringLiteral("/usr/local") << bin << name;
    QTest::newRow("/usr/local/games") << QStringLiteral("/usr/local") << QStringLiteral("games") << name;
    QTest::newRow("/usr/local/ with a slash") << QStringLiteral("/usr/local/") << bin << name;
    QTest::newRow("absolute bin folder") << QStringLiteral("/opt/zorvik") << QStringLiteral("/usr/games") << name;
    // Anywhere else, its full path.
    QTest::newRow("/opt") << QStringLiteral("/opt/zorvik") << bin << QStringLiteral("/opt/zorvik/bin/zorvik");
    QTest::newRow("under /usr/local") << QStringLiteral("/usr/local/zorvik") << bin
                                      << QStringLiteral("/usr/local/zorvik/bin/zorvik");
    QTest::newRow("under /usr/lib") << QStringLiteral("/usr") << QStringLiteral("lib/zorvik")
                                    << QStringLiteral("/usr/lib/zorvik/zorvik");
    QTest::newRow("/usr/local/sbin") << QStringLiteral("/usr/local") << QStringLiteral("sbin")
                                     << QStringLiteral("/usr/local/sbin/zorvik");
    // A blank and nothing else odd: quoted.
    QTest::newRow("/opt/Zorvik 2") << QStringLiteral("/opt/Zorvik 2") << bin
                                   << QStringLiteral("\"/opt/Zorvik 2/bin/zorvik\"");
    QTest::newRow("/home/Jo Smith/.local")
        << QStringLiteral("/home/Jo Smith/.local") << bin << QStringLiteral("\"/home/Jo Smith/.local/bin/zorvik\"");
    // What a shell would read: quoted, with the entry's own escapes.
    QTest::newRow("$") << QStringLiteral("/opt/$HOME") << bin << QStringLiteral("\"/opt/\\\\$HOME/bin/zorvik\"");
    QTest::newRow("quote") << QStringLiteral("/opt/a\"b") << bin << QStringLiteral("\"/opt/a\\\\\"b/bin/zorvik\"");
    // A %: started through env, which GLib finds.
    QTest::newRow("%") << QStringLiteral("/opt/50%off") << bin << QStringLiteral("env /opt/50%%off/bin/zorvik");
    QTest::newRow("% and a blank") << QStringLiteral("/opt/Zorvik 50%") << bin
                                   << QStringLiteral("env \"/opt/Zorvik 50%%/bin/zorvik\"");
    // No entry can start these.
    QTest::newRow("% and =") << QStringLiteral("/opt/a=50%") << bin << QString();
    QTest::newRow("tab") << QStringLiteral("/opt/a\tb") << bin << QString();
}

// The Exec line for each prefix, and a refusal that says why.
void TestDesktopEntry::execLine()
{
    QFETCH(QString, prefix);
    QFETCH(QString, bindir);
    QFETCH(QString, exec);

    // Into a DESTDIR of the test's own, never the machine's /usr.
    QTemporaryDir dest;
    QVERIFY(dest.isValid());
    const TRun run = InstallEntry(prefix, bindir, QStringLiteral("share"), dest.path());
    QVERIFY(run.Started);
    if (exec.isNull()) {
        QVERIFY2(run.ExitCode != 0, qPrintable(run.Output));
        QVERIFY2(run.Output.contains(QStringLiteral("A desktop entry cannot start a program whose path holds")),
            qPrintable(run.Output));
        QVERIFY(QDir(dest.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
        return;
    }
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Output));
    const QString entry = dest.path() + prefix + QStringLiteral("/share/applications/%1.desktop").arg(FId);
    QVERIFY2(QFileInfo(entry).isFile(), qPrintable(entry));
    QCOMPARE(DesktopEntry(entry).value(QStringLiteral("Exec")), exec);
}

void TestDesktopEntry::launcherStartsTheGame_data()
{
    QTest::addColumn<QString>("folder"); // the prefix's name, in a temporary folder

    QTest::newRow("plain") << QStringLiteral("zorvik");
    QTest::newRow("a blank") << QStringLiteral("Zorvik 2");
    QTest::newRow("%") << QStringLiteral("50%off");
    QTest::newRow("% and a blank") << QStringLiteral("Zorvik 50% off");
    QTest::newRow("$") << QStringLiteral("$HOME");
    // (No backslash: CMake takes one in a path for a folder's end.)
    QTest::newRow("quote, backquote") << QStringLiteral("a\"b`c");
    QTest::newRow("what a shell reads") << QStringLiteral("a'b;c&d|e*f?g#h(i)j<k>l~m");
}

// The entry as GLib's own launcher reads it, as GNOME's menu does: it starts
// the program at the installed path. The program here is a stand-in that
// notes the path it was started by.
void TestDesktopEntry::launcherStartsTheGame()
{
    QFETCH(QString, folder);

    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) QSKIP("gio is not installed (libglib2.0-bin)");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString prefix = root.filePath(folder);
    const QString program = prefix + QStringLiteral("/bin/zorvik");
    const QString ran = prefix + QStringLiteral("/bin/ran");
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
    QFile stand(program);
    QVERIFY(stand.open(QIODevice::WriteOnly));
    stand.write("#!/bin/sh\n"
                "printf '%s' \"$0\" >\"$0.new\" && mv \"$0.new\" \"${0%/*}/ran\"\n");
    stand.close();
    QVERIFY(stand.setPermissions(stand.permissions() | QFileDevice::ExeOwner));

    const TRun install = InstallEntry(prefix, QStringLiteral("bin"), QStringLiteral("share"), QString());
    QVERIFY(install.Started);
    QVERIFY2(install.ExitCode == 0, qPrintable(install.Output));
    const QString entry = prefix + QStringLiteral("/share/applications/%1.desktop").arg(FId);
    const QString exec = DesktopEntry(entry).value(QStringLiteral("Exec"));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        const TRun run = Run(validator, {entry});
        QVERIFY(run.Started);
        QVERIFY2(run.ExitCode == 0 && run.Output.isEmpty(), qPrintable(exec + u'\n' + run.Output));
    }

    // No display and no session bus: gio starts the program and nothing
    // else, whatever session the test runs in.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(variable));
    const TRun launch = Run(gio, {QStringLiteral("launch"), entry}, env);
    QVERIFY(launch.Started);
    QVERIFY2(launch.ExitCode == 0, qPrintable(exec + u'\n' + launch.Output));
    // gio returns once the program is started; a bound for one that never
    // writes its note.
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(ran); }, 30000), qPrintable(exec));
    QFile note(ran);
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(note.readAll()), program);
}

void TestDesktopEntry::entryGoesWhereFilesGo_data()
{
    QTest::addColumn<bool>("absoluteData");
    QTest::addColumn<bool>("destdir");

    QTest::newRow("data under the prefix") << false << false;
    QTest::newRow("data under the prefix, DESTDIR") << false << true;
    QTest::newRow("absolute data folder") << true << false;
    QTest::newRow("absolute data folder, DESTDIR") << true << true;
}

// The entry goes where install(FILES) puts the metainfo and the icons: into
// an absolute CMAKE_INSTALL_DATADIR as it stands, a relative one under the
// prefix, and either under DESTDIR when one is given. Nothing else is
// written.
void TestDesktopEntry::entryGoesWhereFilesGo()
{
    QFETCH(bool, absoluteData);
    QFETCH(bool, destdir);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString prefix = root.filePath(QStringLiteral("prefix"));
    const QString data = absoluteData ? root.filePath(QStringLiteral("srv/share")) : QStringLiteral("share");
    const QString dest = destdir ? root.filePath(QStringLiteral("dest")) : QString();
    const TRun run = InstallEntry(prefix, QStringLiteral("bin"), data, dest);
    QVERIFY(run.Started);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Output));

    const QString expected = dest + (absoluteData ? data : prefix + u'/' + data) + QStringLiteral("/applications/")
        + FId + QStringLiteral(".desktop");
    QStringList written;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) written << QDir::cleanPath(it.next());
    QCOMPARE(written, QStringList{expected});
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
