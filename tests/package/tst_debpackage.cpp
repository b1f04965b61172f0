#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "releasetesting.h"

#include <algorithm>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace zorvik::release;

namespace {

QString Source(const QString& path)
{
    return QDir(QStringLiteral(ZORVIK_SOURCE_DIR)).filePath(path);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Gunzip(const QString& path)
{
    const TRun run = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return run.ExitCode == 0 ? run.Output.toUtf8() : QByteArray();
}

// How often `picture` appears, pixel for pixel, anywhere in `image`.
int Occurrences(const QImage& image, const QImage& picture)
{
    const QImage hay = image.convertToFormat(QImage::Format_RGB32);
    const QImage needle = picture.convertToFormat(QImage::Format_RGB32);
    int found = 0;
    for (int y = 0; y + needle.height() <= hay.height(); ++y) {
        for (int x = 0; x + needle.width() <= hay.width(); ++x) {
            bool same = true;
            for (int dy = 0; same && dy < needle.height(); ++dy) {
                const QRgb* a = reinterpret_cast<const QRgb*>(hay.constScanLine(y + dy)) + x;
                const QRgb* b = reinterpret_cast<const QRgb*>(needle.constScanLine(dy));
                same = std::equal(b, b + needle.width(), a);
            }
            found += same;
        }
    }
    return found;
}

} // namespace

// The Debian package as a player gets it: built by tools/package.sh from
// this tree, clean under lintian, holding the game and its files, and a game
// that runs from the unpacked files and keeps its records in the player's
// configuration folder.
class TestDebPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lintianIsClean();
    void controlFields();
    void contents_data();
    void contents();
    void nothingElseShipped();
    void desktopEntryStartsTheGame();
    void unpackedGameKeepsRecordsInConfigFolder();

private:
    QString Unpacked(const QString& path) const { return QDir(m_root).filePath(path); }

    std::unique_ptr<QTemporaryDir> m_out;  // what the package command leaves, when the test builds
    std::unique_ptr<QTemporaryDir> m_work; // unpacked files and the player's folders
    QString m_id;
    QString m_arch;
    QString m_deb;
    QString m_changes;
    QString m_root;
    QStringList m_listing; // dpkg-deb --contents, one entry a line
};

void TestDebPackage::initTestCase()
{
    for (const char* tool : {"dpkg-buildpackage", "lintian", "dpkg-deb"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (tools/deps.sh package)").arg(tool)));
    }
    m_id = DesktopId();
    QVERIFY(!m_id.isEmpty());
    const TRun arch = Run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QCOMPARE(arch.ExitCode, 0);
    m_arch = arch.Output.trimmed();

    // The package the README's command built: CI builds it once, as a
    // player would (its own test run included), and names the folder in
    // ZORVIK_DEB_DIR. Without it the test builds one itself, leaving out the
    // package's test run, as the suite runs beside this test anyway.
    const QString given = qEnvironmentVariable("ZORVIK_DEB_DIR");
    m_out = std::make_unique<QTemporaryDir>();
    QVERIFY(m_out->isValid());
    QString built = m_out->path();
    if (!given.isEmpty()) {
        built = QDir(given).absolutePath();
    } else {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DEB_BUILD_OPTIONS"), QStringLiteral("nocheck"));
        env.insert(QStringLiteral("DEB_BUILD_PROFILES"), QStringLiteral("nocheck"));
        const TRun build = Run(Source(QStringLiteral("tools/package.sh")), {built}, env);
        QVERIFY(build.Started);
        if (build.ExitCode != 0) ShowTail(QStringLiteral("tools/package.sh"), build.Output);
        QVERIFY2(build.ExitCode == 0, "tools/package.sh failed; its last lines are above");
    }
    const auto output = [&built](const QString& name) { return QDir(built).filePath(name); };

    const QString base = QStringLiteral("zorvik_%1_%2").arg(QStringLiteral(ZORVIK_PROJECT_VERSION), m_arch);
    m_deb = output(base + QStringLiteral(".deb"));
    m_changes = output(base + QStringLiteral(".changes"));
    QVERIFY2(QFileInfo::exists(m_deb),
        qPrintable(built + QStringLiteral(": ") + QDir(built).entryList(QDir::Files).join(u' ')));
    QVERIFY(QFileInfo::exists(m_changes));

    const TRun listing = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
    QCOMPARE(listing.ExitCode, 0);
    m_listing = listing.Output.split(u'\n', Qt::SkipEmptyParts);

    // Unpacked where an unprivileged player can read it, as an installed
    // copy would be.
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(QFile::setPermissions(m_work->path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther));
    m_root = QDir(m_work->path()).filePath(QStringLiteral("root"));
    const TRun unpack = Run(QStringLiteral("dpkg"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(unpack.ExitCode == 0, qPrintable(unpack.Output));
}

void TestDebPackage::cleanupTestCase()
{
    // The game's folder was made read-only for the run; let it be removed.
    if (!m_root.isEmpty())
        QFile::setPermissions(Unpacked(QStringLiteral("usr/games")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

void TestDebPackage::lintianIsClean()
{
    // The .changes brings the .deb (and its debug symbols) along; Debian's
    // own profile, whatever a local configuration says.
    const TRun run = Run(QStringLiteral("lintian"),
        {QStringLiteral("--no-cfg"), QStringLiteral("--profile"), QStringLiteral("debian"), QStringLiteral("--fail-on"),
            QStringLiteral("error,warning"), m_changes});
    QVERIFY(run.Started);
    const QStringList complaints = run.Output.split(u'\n').filter(QRegularExpression(QStringLiteral("^[EW]: ")));
    if (!complaints.isEmpty() || run.ExitCode != 0) ShowTail(QStringLiteral("lintian"), run.Output);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(u'\n')));
    QVERIFY2(run.ExitCode == 0, "lintian failed; its last lines are above");
    QVERIFY2(ReadAll(m_changes).contains(QFileInfo(m_deb).fileName().toUtf8()), "the .changes lists the .deb");
}

void TestDebPackage::controlFields()
{
    const auto field = [this](const char* name) {
        const TRun run = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, QString::fromLatin1(name)});
        return run.Output.trimmed();
    };
    QCOMPARE(field("Package"), QStringLiteral("zorvik"));
    QCOMPARE(field("Version"), QStringLiteral(ZORVIK_PROJECT_VERSION));
    QCOMPARE(field("Architecture"), m_arch);
    QCOMPARE(field("Section"), QStringLiteral("games"));
    const QStringList depends = field("Depends").split(QStringLiteral(", "));
    QVERIFY2(depends.contains(QStringLiteral("fonts-ipafont-gothic | fonts-noto-cjk")), qPrintable(depends.join(u',')));
    // From the libraries the game links, through ${shlibs:Depends}.
    QVERIFY2(!depends.filter(QRegularExpression(QStringLiteral("^libqt6widgets6\\b"))).isEmpty(),
        qPrintable(depends.join(u',')));
    // A game built with its own Wayland title bar (it then links Qt's
    // Wayland client library) runs only with the very Qt it was built with:
    // the private interface of Qt's Wayland client, which from Qt 6.10 on is
    // part of Qt's base and shares its private interface.
    const bool titleBar = !depends.filter(QRegularExpression(QStringLiteral("^libqt6waylandclient6\\b"))).isEmpty();
    const bool ownInterface = Run(QStringLiteral("dpkg-query"),
        {QStringLiteral("-W"), QStringLiteral("-f=${Provides}"), QStringLiteral("libqt6waylandclient6")})
                                  .Output.contains(QStringLiteral("qt6-waylandclient-private-abi"));
    const QString clientInterface =
        ownInterface ? QStringLiteral("qt6-waylandclient-private-abi") : QStringLiteral("qt6-base-private-abi");
    const bool sameQt = !depends.filter(QRegularExpression(QStringLiteral("^%1 \\(= ").arg(clientInterface))).isEmpty();
    QVERIFY2(sameQt == titleBar, qPrintable(depends.join(u',')));
    // Qt's Wayland platform, for the crisp board on GNOME's fractional scales.
    QCOMPARE(field("Recommends"), QStringLiteral("qt6-wayland"));
}

void TestDebPackage::contents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("original"); // the source file it must equal, if any
    QTest::addColumn<bool>("compressed");

    const QString id = DesktopId();
    QTest::newRow("game") << QStringLiteral("usr/games/zorvik") << QString() << false;
    QTest::newRow("desktop entry") << QStringLiteral("usr/share/applications/%1.desktop").arg(id)
                                   << QStringLiteral("desktop/%1.desktop").arg(id) << false;
    QTest::newRow("metainfo") << QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(id)
                              << QStringLiteral("desktop/%1.metainfo.xml").arg(id) << false;
    QTest::newRow("manual page") << QStringLiteral("usr/share/man/man6/zorvik.6.gz")
                                 << QStringLiteral("desktop/zorvik.6") << true;
    QTest::newRow("copyright") << QStringLiteral("usr/share/doc/zorvik/copyright") << QStringLiteral("debian/copyright")
                               << false;
    QTest::newRow("changelog") << QStringLiteral("usr/share/doc/zorvik/changelog.gz")
                               << QStringLiteral("debian/changelog") << true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QTest::addRow("icon %dx%d", size, size)
            << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id) << QString() << false;
    }
}

void TestDebPackage::contents()
{
    QFETCH(QString, path);
    QFETCH(QString, original);
    QFETCH(bool, compressed);
    const QFileInfo file(Unpacked(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    if (path.startsWith(QStringLiteral("usr/games/"))) {
        QVERIFY(file.isExecutable());
        QVERIFY(ReadAll(file.filePath())
                    .startsWith("\x7f"
                                "ELF"));
    }
    if (path.endsWith(QStringLiteral(".png"))) {
        const QImage icon(file.filePath());
        const int size = path.section(u'/', 4, 4).section(u'x', 0, 0).toInt();
        QCOMPARE(icon.size(), QSize(size, size));
    }
    if (!original.isEmpty()) {
        const QByteArray shipped = compressed ? Gunzip(file.filePath()) : ReadAll(file.filePath());
        QVERIFY2(!shipped.isEmpty(), qPrintable(path));
        QCOMPARE(shipped, ReadAll(Source(original)));
    }
}

// The package holds the files above and nothing more, all owned by root.
void TestDebPackage::nothingElseShipped()
{
    QStringList expected;
    const QString id = DesktopId();
    expected << QStringLiteral("usr/games/zorvik") << QStringLiteral("usr/share/applications/%1.desktop").arg(id)
             << QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(id)
             << QStringLiteral("usr/share/man/man6/zorvik.6.gz") << QStringLiteral("usr/share/doc/zorvik/copyright")
             << QStringLiteral("usr/share/doc/zorvik/changelog.gz");
    for (int size : {16, 32, 48, 64, 128, 256})
        expected << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id);

    QStringList files;
    for (const QString& line : m_listing) {
        // drwxr-xr-x root/root 0 2026-12-17 07:38 ./usr/games/
        const QStringList columns = line.simplified().split(u' ');
        QVERIFY2(columns.size() >= 6, qPrintable(line));
        QCOMPARE(columns.at(1), QStringLiteral("root/root"));
        if (!columns.at(0).startsWith(u'd')) files << columns.at(5).mid(2);
    }
    files.sort();
    expected.sort();
    QCOMPARE(files, expected);
}

// The entry starts the game by name: /usr/games is on every player's PATH on
// Debian, as /usr/local/bin is for a copy installed from source there.
void TestDebPackage::desktopEntryStartsTheGame()
{
    const QHash<QString, QString> entry =
        DesktopEntry(Unpacked(QStringLiteral("usr/share/applications/%1.desktop").arg(DesktopId())));
    const QString exec = entry.value(QStringLiteral("Exec"));
    QVERIFY(!exec.isEmpty());
    QVERIFY2(!exec.contains(u'/'), qPrintable(exec));
    QVERIFY2(QFileInfo(Unpacked(QStringLiteral("usr/games/") + exec)).isExecutable(), qPrintable(exec));
}

// The unpacked game started the way a player starts an installed copy: by a
// user who cannot write to the game's folder. As root (CI) the game runs as
// nobody; otherwise the folder is made read-only. The game must put its
// first board on screen, close cleanly on SIGTERM and write its records to
// $XDG_CONFIG_HOME/zorvik/Zorvik.ini, not beside the binary.
void TestDebPackage::unpackedGameKeepsRecordsInConfigFolder()
{
    const QDir work(m_work->path());
    const QString home = work.filePath(QStringLiteral("home"));
    const QString config = work.filePath(QStringLiteral("home/xdg-config"));
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    const QString probeDir = work.filePath(QStringLiteral("probe"));
    const QString shot = work.filePath(QStringLiteral("home/firstboard.png"));
    for (const QString& dir : {home, config, runtime, probeDir}) QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString probe = QDir(probeDir).filePath(QStringLiteral("libqttestability.so"));
    QVERIFY(QFile::copy(QStringLiteral(ZORVIK_PROBE_LIBRARY), probe));
    QVERIFY(QFile::setPermissions(
        probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    const QString gameDir = Unpacked(QStringLiteral("usr/games"));
    const QString game = QDir(gameDir).filePath(QStringLiteral("zorvik"));
    QVERIFY(QFile::setPermissions(gameDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    QString program = game;
    QStringList arguments;
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY2(nobody, "a user named nobody");
        for (const QString& dir : {home, config, runtime})
            QVERIFY2(::chown(QFile::encodeName(dir).constData(), nobody->pw_uid, nobody->pw_gid) == 0, qPrintable(dir));
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QVERIFY2(!program.isEmpty(), "setpriv (util-linux) drops root for the game");
        arguments << QStringLiteral("--reuid=%1").arg(nobody->pw_uid)
                  << QStringLiteral("--regid=%1").arg(nobody->pw_gid) << QStringLiteral("--clear-groups")
                  << QStringLiteral("--") << game;
    }

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), probeDir);
    env.insert(QStringLiteral("ZORVIK_PROBE_SHOT"), shot);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(home);
    process.start(program, arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    const auto output = [&process] { return QString::fromUtf8(process.readAll()); };

    // A deadline for a stuck start, not a speed target.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(shot) || process.state() == QProcess::NotRunning, 60000);
    QVERIFY2(process.state() == QProcess::Running, qPrintable(output()));
    QVERIFY2(QFileInfo::exists(shot), qPrintable(output()));

    // The board on screen holds the player once and the robots of stage 1.
    const QImage board(shot);
    QVERIFY(!board.isNull());
    const QImage you(Source(QStringLiteral("resources/you.xpm")));
    const QImage robot(Source(QStringLiteral("resources/robot.xpm")));
    QVERIFY(!you.isNull() && !robot.isNull());
    QCOMPARE(Occurrences(board, you), 1);
    QVERIFY(Occurrences(board, robot) > 0);

    process.terminate(); // SIGTERM
    QVERIFY2(process.waitForFinished(60000), qPrintable(output()));
    const QString said = output();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(said));
    QVERIFY2(process.exitCode() == 0, qPrintable(said));

    const QString records = QDir(config).filePath(QStringLiteral("zorvik/Zorvik.ini"));
    QVERIFY2(QFileInfo(records).isFile(), qPrintable(said));
    QVERIFY(ReadAll(records).contains("[Zorvik]"));
    QVERIFY(!QFileInfo::exists(QDir(gameDir).filePath(QStringLiteral("Zorvik.ini"))));
    QVERIFY(!QFileInfo::exists(QDir(home).filePath(QStringLiteral(".config/zorvik"))));
}

QTEST_GUILESS_MAIN(TestDebPackage)
#include "tst_debpackage.moc"
