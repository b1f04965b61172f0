#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "settings.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using zorvik::TSettings;

namespace {

const QByteArray kFreshFile =
    "[Zorvik]\nTop=80\nLeft=80\nGameType=2\nPRobot=1\n"
    "Score1Top1=10000\nScore1Top2=10000\nScore1Top3=10000\nScore1Top4=10000\nScore1Top5=10000\n"
    "Score1Top1Name=\nScore1Top2Name=\nScore1Top3Name=\nScore1Top4Name=\nScore1Top5Name=\n"
    "Score2Top1=20000\nScore2Top2=20000\nScore2Top3=20000\nScore2Top4=20000\nScore2Top5=20000\n"
    "Score2Top1Name=\nScore2Top2Name=\nScore2Top3Name=\nScore2Top4Name=\nScore2Top5Name=\n";

QByteArray Slurp(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

std::string Utf8(const QByteArray& a)
{
    return std::string(a.constData(), static_cast<size_t>(a.size()));
}

QByteArray Name(const TSettings& s, int type, int rank)
{
    return QByteArray::fromStdString((*s.HighScores.TableFor(type))[rank - 1].Name);
}

int Score(const TSettings& s, int type, int rank)
{
    return (*s.HighScores.TableFor(type))[rank - 1].Score;
}

bool SameSettings(const TSettings& a, const TSettings& b)
{
    if (a.Top != b.Top || a.Left != b.Left || a.GameType != b.GameType || a.PRobot != b.PRobot)
        return false;
    for (int type = 1; type <= 2; ++type)
        for (int rank = 1; rank <= 5; ++rank)
            if (Score(a, type, rank) != Score(b, type, rank) || Name(a, type, rank) != Name(b, type, rank))
                return false;
    return true;
}

// Only the settings file itself may be left in its directory: a failed or
// finished save must not leave its temporary file behind.
QStringList Leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

// Loading and saving the records: the mapping of the 24 keys, names in
// Shift-JIS, odd files, and saves that fail without losing anything.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstRunCreatesAllKeysInOrder();
    void loadTakesEveryKeyAsWritten();
    void saveCompletesPartialFileAndKeepsTheRest_data();
    void saveCompletesPartialFileAndKeepsTheRest();
    void names_data();
    void names();
    void awkwardFiles_data();
    void awkwardFiles();
    void unreadableFileIsReportedAndKept_data();
    void unreadableFileIsReportedAndKept();
    void failedSaveLeavesOldFile_data();
    void failedSaveLeavesOldFile();
    void saveKeepsPermissionsAndCreatesDirectories();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString Path;
};

void TestSettings::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Path = Dir->filePath("Zorvik.ini");
}

void TestSettings::firstRunCreatesAllKeysInOrder()
{
    zorvik::TSettingsLoad load = zorvik::LoadSettings(Utf8(Path.toUtf8()));
    QVERIFY(load.Result.Ok);
    QVERIFY(SameSettings(load.Settings, TSettings{}));
    QCOMPARE(load.Settings.Top, 80);
    QCOMPARE(load.Settings.GameType, 2);
    QCOMPARE(Score(load.Settings, 1, 3), 10000);
    QCOMPARE(Score(load.Settings, 2, 5), 20000);

    zorvik::TFileResult saved = zorvik::SaveSettings(Utf8(Path.toUtf8()), load.Settings);
    QVERIFY2(saved.Ok, saved.Message.c_str());
    QCOMPARE(Slurp(Path), kFreshFile);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

void TestSettings::loadTakesEveryKeyAsWritten()
{
    // Keys shuffled and in odd letter case, values out of range and out of
    // order: all are taken as they stand.
    Put(Path, "[Other]\nTop=1\n[zorvik]\r\n"
              "score2top5name=  Z z \t\r\n"
              "TOP=-5\r\nLeft=3000\r\nGameType=3\r\nPRobot=0\r\nGameType=1\r\n"
              "Score1Top1=1\r\nScore1Top2=5\r\nScore1Top3=3\r\nScore1Top4=4\r\nScore1Top5=2\r\n"
              "Score1Top1Name=\x83\x7B\x83\x4E\r\nScore1Top3Name=Ann\r\n"
              "Score2Top3=777\r\nScore2Top4=abc\r\n");
    zorvik::TSettingsLoad load = zorvik::LoadSettings(Utf8(Path.toUtf8()));
    QVERIFY(load.Result.Ok);
    const TSettings& s = load.Settings;
    QCOMPARE(s.Top, -5);
    QCOMPARE(s.Left, 3000);
    QCOMPARE(s.GameType, 3);
    QCOMPARE(s.PRobot, 0);
    const int scores1[] = {1, 5, 3, 4, 2};
    for (int rank = 1; rank <= 5; ++rank) QCOMPARE(Score(s, 1, rank), scores1[rank - 1]);
    const int scores2[] = {20000, 20000, 777, 20000, 20000};
    for (int rank = 1; rank <= 5; ++rank) QCOMPARE(Score(s, 2, rank), scores2[rank - 1]);
    QCOMPARE(Name(s, 1, 1), QByteArray("ボク"));
    QCOMPARE(Name(s, 1, 2), QByteArray());
    QCOMPARE(Name(s, 1, 3), QByteArray("Ann"));
    QCOMPARE(Name(s, 2, 5), QByteArray("Z z"));
}

void TestSettings::saveCompletesPartialFileAndKeepsTheRest_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CRLF") << QByteArray("\r\n");
}

void TestSettings::saveCompletesPartialFileAndKeepsTheRest()
{
    QFETCH(QByteArray, lineEnd);
    auto lines = [&lineEnd](QByteArray text) { return text.replace("\n", lineEnd); };

    const QByteArray head = lines("; hand-written notes\n\n[Window]\nTop = 3 \n\n");
    const QByteArray tail = lines("\n[Zorvik.Old]\nGameType=1\n");
    Put(Path, head + lines("[ZORVIK]\nGameType=1\n;keep\nSCORE1TOP1NAME = old \n") + tail);

    TSettings s;
    s.GameType = 1;
    s.Top = 5;
    (*s.HighScores.TableFor(1))[0].Name = "new";
    QVERIFY(zorvik::SaveSettings(Utf8(Path.toUtf8()), s).Ok);

    QByteArray section = lines("[ZORVIK]\nGameType=1\n;keep\nScore1Top1Name=new\n");
    for (const char* line : {"Top=5", "Left=80", "PRobot=1"}) section += line + lineEnd;
    for (int rank = 1; rank <= 5; ++rank) section += "Score1Top" + QByteArray::number(rank) + "=10000" + lineEnd;
    for (int rank = 2; rank <= 5; ++rank) section += "Score1Top" + QByteArray::number(rank) + "Name=" + lineEnd;
    for (int rank = 1; rank <= 5; ++rank) section += "Score2Top" + QByteArray::number(rank) + "=20000" + lineEnd;
    for (int rank = 1; rank <= 5; ++rank) section += "Score2Top" + QByteArray::number(rank) + "Name=" + lineEnd;
    QCOMPARE(Slurp(Path), head + section + tail);
    QVERIFY(SameSettings(zorvik::LoadSettings(Utf8(Path.toUtf8())).Settings, s));
}

void TestSettings::names_data()
{
    QTest::addColumn<QByteArray>("typed");   // UTF-8
    QTest::addColumn<QByteArray>("stored");  // the value's bytes in the file
    QTest::addColumn<QByteArray>("loaded");  // UTF-8, after the next start

    QTest::newRow("full-width") << QByteArray("ボク　１号") << QByteArray("\x83\x7B\x83\x4E\x81\x40\x82\x50\x8D\x86")
                                << QByteArray("ボク　１号");
    QTest::newRow("blanks at both ends") << QByteArray("  Bob ") << QByteArray("  Bob ") << QByteArray("Bob");
    QTest::newRow("full-width blank at the end is kept") << QByteArray("Bob　") << QByteArray("Bob\x81\x40")
                                                         << QByteArray("Bob　");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("= inside") << QByteArray("a=b") << QByteArray("a=b") << QByteArray("a=b");
    QTest::newRow("; and brackets") << QByteArray(";[Zorvik]") << QByteArray(";[Zorvik]") << QByteArray(";[Zorvik]");
    QTest::newRow("line break cannot add a key or a section")
        << QByteArray("Bob\nScore2Top1=99999\r\n[Zorvik]") << QByteArray("Bob Score2Top1=99999  [Zorvik]")
        << QByteArray("Bob Score2Top1=99999  [Zorvik]");
    QTest::newRow("other control characters") << QByteArray("a\0b\x7F" "c\t", 6) << QByteArray("a b c ")
                                              << QByteArray("a b c");
    QTest::newRow("character Shift-JIS lacks") << QByteArray("a😀") << QByteArray("a?") << QByteArray("a?");
}

void TestSettings::names()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, loaded);

    TSettings s;
    (*s.HighScores.TableFor(1))[0].Name = Utf8(typed);
    (*s.HighScores.TableFor(2))[4].Name = Utf8(typed);
    QVERIFY(zorvik::SaveSettings(Utf8(Path.toUtf8()), s).Ok);

    const QByteArray file = Slurp(Path);
    QCOMPARE(file.count('\n'), 25);
    QVERIFY(file.contains("\nScore1Top1Name=" + stored + "\nScore1Top2Name=\n"));
    QVERIFY(file.endsWith("\nScore2Top5Name=" + stored + "\n"));

    zorvik::TSettingsLoad load = zorvik::LoadSettings(Utf8(Path.toUtf8()));
    QCOMPARE(Name(load.Settings, 1, 1), loaded);
    QCOMPARE(Name(load.Settings, 2, 5), loaded);
    (*s.HighScores.TableFor(1))[0].Name = Utf8(loaded);
    (*s.HighScores.TableFor(2))[4].Name = Utf8(loaded);
    QVERIFY(SameSettings(load.Settings, s));
}

void TestSettings::awkwardFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("gameType");
    QTest::addColumn<QByteArray>("name");  // rank 1, type 1, UTF-8
    QTest::addColumn<QByteArray>("kept");  // must still be in the file after a save

    std::mt19937 dice(7);
    QByteArray garbage(64 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(dice());
    QTest::newRow("binary garbage around the section")
        << garbage + "\n[Zorvik]\nGameType=1\n" + garbage << 1 << QByteArray() << garbage;

    QByteArray big;
    while (big.size() < 6 * 1024 * 1024) big += "[Other]\nKey=some value\n; a comment\n";
    QTest::newRow("several megabytes") << big + "[Zorvik]\nGameType=1\nScore1Top1Name=A\n" << 1 << QByteArray("A") << big;

    const QByteArray longName(100000, 'x');
    QTest::newRow("100,000-character line")
        << "[Zorvik]\nScore1Top1Name=" + longName + "\n" << 2 << longName << QByteArray("[Zorvik]\n");
    QTest::newRow("keys before any section")
        << QByteArray("GameType=1\nScore1Top1Name=A\n[Zorvik]\n") << 2 << QByteArray()
        << QByteArray("GameType=1\nScore1Top1Name=A\n[Zorvik]\n");
    QTest::newRow("duplicate keys")
        << QByteArray("[Zorvik]\nGameType=1\nScore1Top1Name=A\nGameType=3\nScore1Top1Name=B\n") << 1
        << QByteArray("A") << QByteArray("GameType=3\nScore1Top1Name=B\n");
    QTest::newRow("invalid Shift-JIS in a name")
        << QByteArray("[Zorvik]\nScore1Top1Name=\x81\xFFok\x82\n") << 2
        << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBDok\xEF\xBF\xBD") << QByteArray("[Zorvik]\n");
}

void TestSettings::awkwardFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, gameType);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, kept);

    Put(Path, content);
    zorvik::TSettingsLoad load = zorvik::LoadSettings(Utf8(Path.toUtf8()));
    QVERIFY(load.Result.Ok);
    QCOMPARE(load.Settings.GameType, gameType);
    QCOMPARE(Name(load.Settings, 1, 1), name);

    // A new record saved over such a file is there at the next start, and
    // what the file held besides our keys is still there too.
    TSettings changed = load.Settings;
    (*changed.HighScores.TableFor(2))[0] = {123456, "新記録"};
    zorvik::TFileResult saved = zorvik::SaveSettings(Utf8(Path.toUtf8()), changed);
    QVERIFY2(saved.Ok, saved.Message.c_str());
    QVERIFY(Slurp(Path).contains(kept));
    zorvik::TSettingsLoad again = zorvik::LoadSettings(Utf8(Path.toUtf8()));
    QCOMPARE(Score(again.Settings, 2, 1), 123456);
    QCOMPARE(Name(again.Settings, 2, 1), QByteArray("新記録"));
    QCOMPARE(again.Settings.GameType, gameType);
}

void TestSettings::unreadableFileIsReportedAndKept_data()
{
    QTest::addColumn<bool>("asDirectory");
    QTest::addColumn<int>("error");
    QTest::newRow("directory named Zorvik.ini") << true << EISDIR;
    QTest::newRow("file without read permission") << false << EACCES;
}

void TestSettings::unreadableFileIsReportedAndKept()
{
    QFETCH(bool, asDirectory);
    QFETCH(int, error);

    const QByteArray records = "[Zorvik]\nScore1Top1=99999\nScore1Top1Name=Ann\n";
    if (asDirectory) {
        QVERIFY(QDir().mkpath(Path));
        Put(Path + "/inside", records);
    } else {
        if (RunningAsRoot()) QSKIP("root reads files whatever their permissions");
        Put(Path, records);
        QVERIFY(QFile::setPermissions(Path, QFileDevice::Permissions()));
    }

    zorvik::TSettingsLoad load = zorvik::LoadSettings(Utf8(Path.toUtf8()));
    QVERIFY(!load.Result.Ok);
    QVERIFY2(QByteArray::fromStdString(load.Result.Message).contains(Path.toUtf8()), load.Result.Message.c_str());
    QVERIFY2(load.Result.Message.find(std::strerror(error)) != std::string::npos, load.Result.Message.c_str());
    QVERIFY(SameSettings(load.Settings, TSettings{}));

    // Saving defaults over records the game could not read would lose them.
    zorvik::TFileResult saved = zorvik::SaveSettings(Utf8(Path.toUtf8()), load.Settings);
    QVERIFY(!saved.Ok);
    QVERIFY2(QByteArray::fromStdString(saved.Message).contains(Path.toUtf8()), saved.Message.c_str());
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
    if (asDirectory) {
        QVERIFY(QFileInfo(Path).isDir());
        QCOMPARE(Slurp(Path + "/inside"), records);
    } else {
        QVERIFY(QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(Slurp(Path), records);
    }
}

void TestSettings::failedSaveLeavesOldFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<int>("error");
    QTest::newRow("directory is a regular file") << "file as directory" << ENOTDIR;
    QTest::newRow("write stopped half way") << "file size limit" << EFBIG;
    QTest::newRow("directory not writable") << "read-only directory" << EACCES;
}

void TestSettings::failedSaveLeavesOldFile()
{
    QFETCH(QString, obstacle);
    QFETCH(int, error);

    if (obstacle == "read-only directory" && RunningAsRoot())
        QSKIP("root writes into any directory");

    QByteArray old = "[Zorvik]\r\nScore1Top1=99999\r\nScore1Top1Name=Ann\r\n";
    old += "; padding, longer than the size limit below" + QByteArray(200, '.') + "\r\n";
    Put(Path, old);
    QString target = Path;

    rlimit oldLimit {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &oldLimit) == 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Undone right after the save, and on any early way out, so that no
    // later test runs under the obstacle.
    auto undo = [&] {
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
        QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    auto guard = qScopeGuard(undo);

    if (obstacle == "file as directory") {
        target = Path + "/Zorvik.ini";
    } else if (obstacle == "file size limit") {
        rlimit small = oldLimit;
        small.rlim_cur = 100;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    } else {
        QVERIFY(QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    TSettings s;
    (*s.HighScores.TableFor(1))[0] = {1, "overwritten"};
    zorvik::TFileResult saved = zorvik::SaveSettings(Utf8(target.toUtf8()), s);
    undo();

    QVERIFY(!saved.Ok);
    QVERIFY2(QByteArray::fromStdString(saved.Message).contains(target.toUtf8()), saved.Message.c_str());
    QVERIFY2(saved.Message.find(std::strerror(error)) != std::string::npos, saved.Message.c_str());
    QCOMPARE(Slurp(Path), old);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

void TestSettings::saveKeepsPermissionsAndCreatesDirectories()
{
    Put(Path, "[Zorvik]\nTop=1\n");
    QVERIFY(::chmod(Path.toUtf8().constData(), 0604) == 0);
    QVERIFY(zorvik::SaveSettings(Utf8(Path.toUtf8()), TSettings{}).Ok);
    struct stat st {};
    QVERIFY(::stat(Path.toUtf8().constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, 0604u);
    QCOMPARE(Slurp(Path), kFreshFile);

    const QString nested = Dir->filePath("config/zorvik/Zorvik.ini");
    QVERIFY(zorvik::SaveSettings(Utf8(nested.toUtf8()), TSettings{}).Ok);
    QCOMPARE(Slurp(nested), kFreshFile);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
