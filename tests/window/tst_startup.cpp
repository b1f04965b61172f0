#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real game from its start until its first board is on the screen, with
// Qt telling every plugin folder it looks into and every library it loads.
// The game's pictures are built in: nothing in that time may as much as look
// for an image-format plugin, which would load gif, ico, jpeg and libjpeg for
// nothing.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void noImageFormatPluginLoadedAtStart();
};

void TestStartup::noImageFormatPluginLoadedAtStart()
{
    // A copy of the game in a folder of its own keeps its settings there.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString game = dir.filePath(QStringLiteral("zorvik"));
    QVERIFY(QFile::copy(QStringLiteral(ZORVIK_GAME), game));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
        QStringLiteral("qt.core.plugin.factoryloader=true;qt.core.library=true;qt.widgets.painting=true"));
    process.setProcessEnvironment(environment);
    process.start(game, {});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));

    // The first flush of the main window: its first paint is on the screen.
    const QByteArray painted = "Flushing QRegion(0,0 557x444) of zorvik::TZorvik";
    QByteArray log;
    const bool up = QTest::qWaitFor(
        [&] {
            log += process.readAllStandardError();
            return log.contains(painted) || process.state() == QProcess::NotRunning;
        },
        30000);
    QVERIFY2(up && process.state() == QProcess::Running, log.right(4000).constData());
    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    const QByteArray start = log.left(log.indexOf(painted));
    // Qt did tell what it loaded: the platform plugin is there.
    QVERIFY2(start.contains("libqoffscreen.so\" loaded library"), start.right(4000).constData());
    QByteArray lookedFor;
    for (const QByteArray& line : start.split('\n')) {
        if (line.contains("imageformats")) lookedFor += line + '\n';
    }
    QVERIFY2(lookedFor.isEmpty(), lookedFor.constData());
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
