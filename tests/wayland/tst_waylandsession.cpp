#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The settings a player has, keys of other programs included.
const QByteArray Prepared = "[Other]\n"
                            "Top=7\n"
                            "[Zorvik]\n"
                            "Top=123\n"
                            "Left=234\n"
                            "GameType=1\n"
                            "Volume=3\n"
                            "Score2Top1=30000\n"
                            "Score2Top1Name=Ace\n";

// The "Zorvik" section of a settings file, key by key.
QMap<QByteArray, QByteArray> Section(const QByteArray& file, const QByteArray& name)
{
    QMap<QByteArray, QByteArray> keys;
    bool inside = false;
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith('[')) {
            inside = line == '[' + name + ']';
        } else if (inside && line.contains('=')) {
            const qsizetype at = line.indexOf('=');
            keys.insert(line.left(at), line.mid(at + 1));
        }
    }
    return keys;
}

} // namespace

// The real game on Qt's native Wayland platform, as a client of the headless
// Weston that this test runs under. The compositor places the window, so the
// position the game reads back is made up; the one stored has to survive.
class TestWaylandSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void storedPositionSurvivesTheSession_data();
    void storedPositionSurvivesTheSession();
};

void TestWaylandSession::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), "run this test under tests/wayland/underweston.sh");
}

void TestWaylandSession::storedPositionSurvivesTheSession_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("top");
    QTest::addColumn<QByteArray>("left");

    QTest::newRow("position stored") << Prepared << QByteArray("123") << QByteArray("234");
    QTest::newRow("no position stored") << QByteArray("[Zorvik]\nGameType=1\nVolume=3\nScore2Top1=30000\n"
                                                      "Score2Top1Name=Ace\n[Other]\nTop=7\n")
                                        << QByteArray("80") << QByteArray("80");
}

void TestWaylandSession::storedPositionSurvivesTheSession()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, top);
    QFETCH(QByteArray, left);

    // A copy of the game in a folder of its own keeps its settings there.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString game = dir.filePath(QStringLiteral("zorvik"));
    QVERIFY(QFile::copy(QStringLiteral(ZORVIK_GAME), game));
    QFile settings(dir.filePath(QStringLiteral("Zorvik.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(file);
    settings.close();

    // The probe Qt loads into the game says when the compositor has exposed
    // the window and the first board is painted into it: from then on the
    // window is up and placed.
    const QString shot = dir.filePath(QStringLiteral("firstboard.png"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ZORVIK_PROBE_DIR));
    environment.insert(QStringLiteral("ZORVIK_PROBE_SHOT"), shot);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(game, {});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    // A deadline for a stuck start, not a speed target.
    const bool up =
        QTest::qWaitFor([&] { return QFileInfo::exists(shot) || process.state() == QProcess::NotRunning; }, 60000);
    QVERIFY2(up && process.state() == QProcess::Running, process.readAll().right(4000).constData());
    QCOMPARE(QImage(shot).size(), QSize(444, 444));

    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray written = settings.readAll();
    const QMap<QByteArray, QByteArray> keys = Section(written, "Zorvik");
    QCOMPARE(keys.value("Top"), top);
    QCOMPARE(keys.value("Left"), left);
    // The other keys are written as after any session: all 24 of the game,
    // the ones read kept, the missing ones at their defaults, and the lines
    // of others left alone.
    QCOMPARE(keys.value("GameType"), QByteArray("1"));
    QCOMPARE(keys.value("PRobot"), QByteArray("1"));
    QCOMPARE(keys.value("Score2Top1"), QByteArray("30000"));
    QCOMPARE(keys.value("Score2Top1Name"), QByteArray("Ace"));
    for (const char* prefix : {"Score1Top", "Score2Top"}) {
        for (int rank = 1; rank <= 5; ++rank) {
            const QByteArray score = prefix + QByteArray::number(rank);
            QVERIFY2(keys.contains(score), score.constData());
            QVERIFY2(keys.contains(score + "Name"), score.constData());
        }
    }
    QCOMPARE(keys.value("Score1Top5"), QByteArray("10000"));
    QCOMPARE(keys.value("Score2Top5"), QByteArray("20000"));
    QCOMPARE(keys.size(), 24 + 1);
    QCOMPARE(keys.value("Volume"), QByteArray("3"));
    QCOMPARE(Section(written, "Other").value("Top"), QByteArray("7"));
}

QTEST_GUILESS_MAIN(TestWaylandSession)
#include "tst_waylandsession.moc"
