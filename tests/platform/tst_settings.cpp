#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "childprocess.h"
#include "platform/fileio.h"
#include "platform/inifile.h"
#include "platform/settings.h"
#include "platform/settingsstore.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using zorvik::TSessionRecords;
using zorvik::TSettings;

// The test binary is linked with the flush and the renames wrapped, so that
// a test can make the disk refuse to flush or to rename, hold a flush, or
// have another copy's save land at a chosen moment; with the lock wrapped,
// so that it sees each time a save finds the lock taken; and with the allocation
// of memory replaced, so that a test can make large blocks unavailable.
namespace {
int FailFsyncWith = 0;
int FailRenameWith = 0;
// Runs at the start of a flush or an exchange, with the real calls.
std::function<void()> BeforeFsync;
std::function<void()> BeforeRename2;
// A flush that writes a byte to `Reached` and then waits for one on `Release`.
int HoldFsyncReached = -1;
int HoldFsyncRelease = -1;
// A file system that cannot exchange two files, and what it says when
// asked to: 0 for one that can.
int NoExchange = 0;
// Runs each time a lock is refused because another holds it.
std::function<void()> LockRefused;
// No block of memory this large or larger can be had.
size_t RefuseAllocationsFrom = std::numeric_limits<size_t>::max();
} // namespace

extern "C" {
int __real_fsync(int fd);
int __real_renameat(int oldDir, const char* oldPath, int newDir, const char* newPath);
int __real_renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned flags);
int __real_flock(int fd, int operation);

int __wrap_flock(int fd, int operation)
{
    const int result = __real_flock(fd, operation);
    if (result != 0 && errno == EWOULDBLOCK && LockRefused) {
        LockRefused();
        errno = EWOULDBLOCK;
    }
    return result;
}

int __wrap_fsync(int fd)
{
    if (HoldFsyncReached >= 0) {
        const int reached = std::exchange(HoldFsyncReached, -1);
        char byte = 1;
        if (::write(reached, &byte, 1) != 1 || ::read(HoldFsyncRelease, &byte, 1) != 1) std::abort();
    }
    if (BeforeFsync) std::exchange(BeforeFsync, nullptr)();
    if (FailFsyncWith) {
        errno = FailFsyncWith;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_renameat(int oldDir, const char* oldPath, int newDir, const char* newPath)
{
    if (FailRenameWith) {
        errno = FailRenameWith;
        return -1;
    }
    return __real_renameat(oldDir, oldPath, newDir, newPath);
}

int __wrap_renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned flags)
{
    if (BeforeRename2) std::exchange(BeforeRename2, nullptr)();
    if (NoExchange) {
        errno = NoExchange;
        return -1;
    }
    if (FailRenameWith) {
        errno = FailRenameWith;
        return -1;
    }
    return __real_renameat2(oldDir, oldPath, newDir, newPath, flags);
}
}

void* operator new(size_t size)
{
    if (size >= RefuseAllocationsFrom) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return size >= RefuseAllocationsFrom ? nullptr : std::malloc(size ? size : 1);
}

// What operator new took from malloc goes back to it here. Kept out of line:
// GCC takes a block that reaches free() straight from operator delete for
// one that new made, and warns of a mismatch where there is none.
[[gnu::noinline]] static void GiveBack(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block) noexcept
{
    GiveBack(block);
}

void operator delete(void* block, size_t) noexcept
{
    GiveBack(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    GiveBack(block);
}

namespace {

const QByteArray FreshFile =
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

std::filesystem::path Fs(const QString& path)
{
    return Utf8(path.toUtf8());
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
    if (a.Top != b.Top || a.Left != b.Left || a.GameType != b.GameType || a.PRobot != b.PRobot) return false;
    for (int type = 1; type <= 2; ++type)
        for (int rank = 1; rank <= 5; ++rank)
            if (Score(a, type, rank) != Score(b, type, rank) || Name(a, type, rank) != Name(b, type, rank))
                return false;
    return true;
}

TSessionRecords WithNewHighScores(std::vector<zorvik::TNewHighScore> entries)
{
    TSessionRecords session;
    session.NewHighScores = std::move(entries);
    return session;
}

// "ok", or "failed: " and the message, so a child process can hand it over.
std::string Describe(const zorvik::TFileResult& result)
{
    return result.Ok ? "ok" : "failed: " + result.Message;
}

// Only the settings file itself may be left in its directory: a failed or
// finished save must not leave its temporary file behind.
QStringList Leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Another copy of the game saving its high score while a save is under
// way: it merges into the file as it stands and renames its own file over it.
QByteArray AnotherSave(const QString& path, const zorvik::TNewHighScore& entry)
{
    zorvik::TIniFile ini(Utf8(QFile::exists(path) ? Slurp(path) : QByteArray()));
    zorvik::WriteSession(ini, WithNewHighScores({entry}));
    const QByteArray bytes = QByteArray::fromStdString(ini.Bytes());
    const QString side = QFileInfo(path).dir().filePath("another copy's file");
    Put(side, bytes);
    if (::rename(side.toUtf8().constData(), path.toUtf8().constData()) != 0) std::abort();
    return bytes;
}

// Notes in a hand-kept file, which an editor may shorten as it adds a line.
const QByteArray Notes = "; my notes, kept by hand\n";

// Another program writing the file in place, as some editors do: the same
// inode, another copy's high score merged in. `how` says what else tells the
// new version from the old: "size" (a file system that keeps times to the
// second, and the edit in the same second, so that only the size differs),
// "second" (the size kept by shortening the notes, a second later) or
// "nanoseconds" (the size kept, in the same second).
QByteArray EditInPlace(const QString& path, const zorvik::TNewHighScore& entry, const QString& how)
{
    const QByteArray old = Slurp(path);
    zorvik::TIniFile ini(Utf8(old));
    zorvik::WriteSession(ini, WithNewHighScores({entry}));
    QByteArray bytes = QByteArray::fromStdString(ini.Bytes());
    if (how != "size") bytes.replace(Notes, Notes.left(Notes.size() - (bytes.size() - old.size())));
    struct stat st { };
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY);
    if (fd < 0 || ::fstat(fd, &st) != 0 || ::ftruncate(fd, 0) != 0
        || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::abort();
    timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (how == "second") times[1].tv_sec += 1;
    if (how == "nanoseconds") times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    if ((how == "size") == (bytes.size() == old.size()) || ::futimens(fd, times) != 0) std::abort();
    ::close(fd);
    return bytes;
}

mode_t ModeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(path.toUtf8().constData(), &st) == 0 ? st.st_mode : 0;
}

ino_t InodeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(path.toUtf8().constData(), &st) == 0 ? st.st_ino : 0;
}

// What this process holds open in `dir`, the folder itself included: where
// each descriptor leads, and whether a program started now would get it.
QList<QPair<QString, bool>> DescriptorsIn(const QString& dir)
{
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    QList<QPair<QString, bool>> found;
    const QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096] = {};
        if (::readlink(fds.filePath(fd).toUtf8().constData(), target, sizeof target - 1) <= 0) continue;
        const QString path = QString::fromUtf8(target);
        if (path != canonical && !path.startsWith(canonical + "/")) continue;
        found.append({path, (::fcntl(fd.toInt(), F_GETFD) & FD_CLOEXEC) == 0});
    }
    return found;
}

} // namespace

// Loading and saving the records: the mapping of the 24 keys, names in
// Shift-JIS, a session's new high scores merged into the file as it stands,
// odd files, links, and saves that fail without losing anything.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstRunCreatesAllKeysInOrder();
    void loadTakesEveryKeyAsWritten();
    void nothingThereYetGivesTheDefaults_data();
    void nothingThereYetGivesTheDefaults();
    void saveCompletesPartialFileAndKeepsTheRest_data();
    void saveCompletesPartialFileAndKeepsTheRest();
    void names_data();
    void names();
    void storedNamesKeepTheirBytes_data();
    void storedNamesKeepTheirBytes();
    void storedNameEndingInACarriageReturnStays();
    void awkwardFiles_data();
    void awkwardFiles();
    void sessionThatCouldNotReadNeverWrites();
    void anotherCopysHighScoresStay();
    void copiesSavingAtOnceLoseNothing();
    void slowSaveKeepsTheHighScoreOfACopyThatGaveUpWaiting();
    void saveMergesAgainWhenAnotherSaveCameFirst_data();
    void saveMergesAgainWhenAnotherSaveCameFirst();
    void otherCopysFileThatCannotGoBackIsKept_data();
    void otherCopysFileThatCannotGoBackIsKept();
    void saveWaitsForTheLock();
    void largeFilesOpenWithTheirRecords_data();
    void largeFilesOpenWithTheirRecords();
    void fileTheGameCannotHoldIsNotRead_data();
    void fileTheGameCannotHoldIsNotRead();
    void unreadableFileIsReportedAndKept_data();
    void unreadableFileIsReportedAndKept();
    void failedSaveLeavesOldFile_data();
    void failedSaveLeavesOldFile();
    void linksAreFollowed_data();
    void linksAreFollowed();
    void staleTempFilesGoAtTheNextSave();
    void killedSavesLeaveOldOrNewContent();
    void saveKilledAtEachStepLeavesOldOrNewContent_data();
    void saveKilledAtEachStepLeavesOldOrNewContent();
    void saveHoldsTheFolderLockAgainstOtherCopies();
    void programsStartedDuringASaveGetNothingOfIt();
    void temporaryNamesTakenAlreadyArePassedOver();
    void saveKeepsPermissionsAndCreatesPrivateDirectories();
    void folderThatCannotBeListedStillTakesTheFile();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString Path;
};

void TestSettings::init()
{
    BeforeFsync = nullptr;
    BeforeRename2 = nullptr;
    NoExchange = 0;
    FailRenameWith = 0;
    LockRefused = nullptr;
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Path = Dir->filePath("Zorvik.ini");
}

void TestSettings::firstRunCreatesAllKeysInOrder()
{
    zorvik::TSettingsLoad load = zorvik::LoadSettings(Fs(Path));
    QVERIFY(load.Result.Ok);
    QVERIFY(SameSettings(load.Settings, TSettings{}));
    QCOMPARE(load.Settings.Top, 80);
    QCOMPARE(load.Settings.GameType, 2);
    QCOMPARE(Score(load.Settings, 1, 3), 10000);
    QCOMPARE(Score(load.Settings, 2, 5), 20000);

    zorvik::TFileResult saved = zorvik::SaveSettings(Fs(Path), TSessionRecords{});
    QVERIFY2(saved.Ok, saved.Message.c_str());
    QCOMPARE(Slurp(Path), FreshFile);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
    // A new file is made as any program makes one: readable as the umask allows.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    QCOMPARE(ModeOf(Path) & 07777, mode_t(0666 & ~umask));
}

void TestSettings::loadTakesEveryKeyAsWritten()
{
    // Keys shuffled and in odd letter case, values out of range and out of
    // order: all are taken as they stand.
    Put(Path,
        "[Other]\nTop=1\n[zorvik]\r\n"
        "score2top5name=  Z z \t\r\n"
        "TOP=-5\r\nLeft=3000\r\nGameType=3\r\nPRobot=0\r\nGameType=1\r\n"
        "Score1Top1=1\r\nScore1Top2=5\r\nScore1Top3=3\r\nScore1Top4=4\r\nScore1Top5=2\r\n"
        "Score1Top1Name=\x83\x7B\x83\x4E\r\nScore1Top3Name=Ann\r\n"
        "Score2Top3=777\r\nScore2Top4=abc\r\n");
    zorvik::TSettingsLoad load = zorvik::LoadSettings(Fs(Path));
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

// No file yet, wherever the place is missing: the defaults, and no word of
// an error at start. (Whether the save can make the place is the save's.)
void TestSettings::nothingThereYetGivesTheDefaults_data()
{
    QTest::addColumn<QString>("place"); // where the file would be, in the test's folder

    QTest::newRow("no file") << "Zorvik.ini";
    QTest::newRow("no folder") << "config/zorvik/Zorvik.ini";
    QTest::newRow("a file where its folder would be") << "notes.txt/Zorvik.ini";
    QTest::newRow("a link to a file not there") << "link.ini";
}

void TestSettings::nothingThereYetGivesTheDefaults()
{
    QFETCH(QString, place);

    Put(Dir->filePath("notes.txt"), "[Zorvik]\nGameType=1\n");
    QVERIFY(QFile::link("gone/Zorvik.ini", Dir->filePath("link.ini")));
    const zorvik::TSettingsLoad load = zorvik::LoadSettings(Fs(Dir->filePath(place)));
    QVERIFY2(load.Result.Ok, load.Result.Message.c_str());
    QVERIFY(SameSettings(load.Settings, TSettings{}));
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

    // The session's own settings, none of them the default that a missing
    // key reads as.
    TSessionRecords session = WithNewHighScores({{1, 10001, "new"}});
    session.GameType = 1;
    session.Top = 5;
    session.Left = 6;
    session.PRobot = 0;
    QVERIFY(zorvik::SaveSettings(Fs(Path), session).Ok);

    // The new entry takes rank 1 on its own line; the entry it pushed down
    // keeps its name at rank 2.
    QByteArray section = lines("[ZORVIK]\nGameType=1\n;keep\nScore1Top1Name=new\n");
    for (const char* line : {"Top=5", "Left=6", "PRobot=0", "Score1Top1=10001"}) section += line + lineEnd;
    for (int rank = 2; rank <= 5; ++rank) section += "Score1Top" + QByteArray::number(rank) + "=10000" + lineEnd;
    section += "Score1Top2Name=old" + lineEnd;
    for (int rank = 3; rank <= 5; ++rank) section += "Score1Top" + QByteArray::number(rank) + "Name=" + lineEnd;
    for (int rank = 1; rank <= 5; ++rank) section += "Score2Top" + QByteArray::number(rank) + "=20000" + lineEnd;
    for (int rank = 1; rank <= 5; ++rank) section += "Score2Top" + QByteArray::number(rank) + "Name=" + lineEnd;
    QCOMPARE(Slurp(Path), head + section + tail);

    TSettings expected;
    expected.GameType = 1;
    expected.Top = 5;
    expected.Left = 6;
    expected.PRobot = 0;
    (*expected.HighScores.TableFor(1))[0] = {10001, "new"};
    (*expected.HighScores.TableFor(1))[1] = {10000, "old"};
    QVERIFY(SameSettings(zorvik::LoadSettings(Fs(Path)).Settings, expected));
}

void TestSettings::names_data()
{
    QTest::addColumn<QByteArray>("typed");  // UTF-8
    QTest::addColumn<QByteArray>("stored"); // the value's bytes in the file
    QTest::addColumn<QByteArray>("loaded"); // UTF-8, after the next start

    QTest::newRow("full-width") << QByteArray("ボク　１号") << QByteArray("\x83\x7B\x83\x4E\x81\x40\x82\x50\x8D\x86")
                                << QByteArray("ボク　１号");
    QTest::newRow("blanks at both ends") << QByteArray("  Bob ") << QByteArray("  Bob ") << QByteArray("Bob");
    QTest::newRow("full-width blank at the end is kept")
        << QByteArray("Bob　") << QByteArray("Bob\x81\x40") << QByteArray("Bob　");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("= inside") << QByteArray("a=b") << QByteArray("a=b") << QByteArray("a=b");
    QTest::newRow("; and brackets") << QByteArray(";[Zorvik]") << QByteArray(";[Zorvik]") << QByteArray(";[Zorvik]");
    QTest::newRow("line break cannot add a key or a section")
        << QByteArray("Bob\nScore2Top1=99999\r\n[Zorvik]") << QByteArray("Bob Score2Top1=99999  [Zorvik]")
        << QByteArray("Bob Score2Top1=99999  [Zorvik]");
    QTest::newRow("other control characters") << QByteArray("a\0b\x7F"
                                                            "c\t",
        6) << QByteArray("a b c ") << QByteArray("a b c");
    QTest::newRow("character Shift-JIS lacks") << QByteArray("a😀") << QByteArray("a?") << QByteArray("a?");
    QTest::newRow("yen sign and overline as bytes 5C and 7E")
        << QByteArray("¥‾") << QByteArray("\\~") << QByteArray("\\~");
}

void TestSettings::names()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, loaded);

    const TSessionRecords session = WithNewHighScores({{1, 99999, Utf8(typed)}, {2, 99999, Utf8(typed)}});
    QVERIFY(zorvik::SaveSettings(Fs(Path), session).Ok);

    const QByteArray file = Slurp(Path);
    QCOMPARE(file.count('\n'), 25);
    QVERIFY(file.contains("\nScore1Top1Name=" + stored + "\nScore1Top2Name=\n"));
    QVERIFY(file.contains("\nScore2Top1Name=" + stored + "\nScore2Top2Name=\n"));

    zorvik::TSettingsLoad load = zorvik::LoadSettings(Fs(Path));
    QCOMPARE(Name(load.Settings, 1, 1), loaded);
    QCOMPARE(Name(load.Settings, 2, 1), loaded);
    TSettings expected;
    (*expected.HighScores.TableFor(1))[0] = {99999, Utf8(loaded)};
    (*expected.HighScores.TableFor(2))[0] = {99999, Utf8(loaded)};
    QVERIFY(SameSettings(load.Settings, expected));
}

void TestSettings::storedNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name"); // as the file holds it

    QTest::newRow("Shift-JIS") << QByteArray("\x83\x7B\x83\x4E");
    QTest::newRow("bytes that are not Shift-JIS") << QByteArray("\x81\xFFok\x82");
    QTest::newRow("NUL") << QByteArray("a\0b", 3);
    QTest::newRow("carriage return inside") << QByteArray("a\rb");
    QTest::newRow("UTF-8 written by another program") << QByteArray("ボク");
}

// A name the session did not enter goes back into the file byte for byte,
// where it stays and where a new high score pushes it down a rank.
void TestSettings::storedNamesKeepTheirBytes()
{
    QFETCH(QByteArray, name);

    Put(Path, "[Zorvik]\nScore1Top3Name=" + name + "\nScore2Top1=50000\nScore2Top1Name=" + name + "\n");
    QVERIFY(zorvik::SaveSettings(Fs(Path), TSessionRecords{}).Ok);
    QByteArray file = Slurp(Path);
    QVERIFY(file.contains("\nScore1Top3Name=" + name + "\n"));
    QVERIFY(file.contains("\nScore2Top1Name=" + name + "\n"));

    QVERIFY(zorvik::SaveSettings(Fs(Path), WithNewHighScores({{2, 60000, "新"}})).Ok);
    file = Slurp(Path);
    QVERIFY(file.contains("\nScore1Top3Name=" + name + "\n"));
    QVERIFY(file.contains("\nScore2Top1Name=\x90\x56\n"));
    QVERIFY(file.contains("\nScore2Top2Name=" + name + "\n"));
    QVERIFY(file.contains("\nScore2Top2=50000\n"));
}

// A stored name whose value ends in a carriage return cannot go back on its
// line as it is (the return would join the line end): its control
// characters become blanks, and it keeps its place and rank.
void TestSettings::storedNameEndingInACarriageReturnStays()
{
    Put(Path, "[Zorvik]\nScore2Top1=50000\nScore2Top1Name=a\tb\r\r\n");
    QVERIFY(zorvik::SaveSettings(Fs(Path), WithNewHighScores({{2, 60000, "New"}})).Ok);
    const TSettings after = zorvik::LoadSettings(Fs(Path)).Settings;
    QCOMPARE(Name(after, 2, 1), QByteArray("New"));
    QCOMPARE(Score(after, 2, 2), 50000);
    QCOMPARE(Name(after, 2, 2), QByteArray("a b"));
    QCOMPARE(Slurp(Path).count('\n'), 25);
}

void TestSettings::awkwardFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("gameType");
    QTest::addColumn<QByteArray>("name"); // rank 1, type 1, UTF-8
    QTest::addColumn<QByteArray>("kept"); // must still be in the file after a save

    std::mt19937 dice(7);
    QByteArray garbage(64 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(dice());
    QTest::newRow("binary garbage around the section")
        << garbage + "\n[Zorvik]\nGameType=1\n" + garbage << 1 << QByteArray() << garbage;

    QByteArray big;
    while (big.size() < 6 * 1024 * 1024) big += "[Other]\nKey=some value\n; a comment\n";
    QTest::newRow("several megabytes") << big + "[Zorvik]\nGameType=1\nScore1Top1Name=A\n"
                                       << 1 << QByteArray("A") << big;

    const QByteArray longName(100000, 'x');
    QTest::newRow("100,000-character line") << "[Zorvik]\nScore1Top1Name=" + longName + "\n"
                                            << 2 << longName << QByteArray("[Zorvik]\n");
    QTest::newRow("keys before any section") << QByteArray("GameType=1\nScore1Top1Name=A\n[Zorvik]\n") << 2
                                             << QByteArray() << QByteArray("GameType=1\nScore1Top1Name=A\n[Zorvik]\n");
    QTest::newRow("duplicate keys") << QByteArray(
        "[Zorvik]\nGameType=1\nScore1Top1Name=A\nGameType=3\nScore1Top1Name=B\n")
                                    << 1 << QByteArray("A") << QByteArray("GameType=3\nScore1Top1Name=B\n");
    QTest::newRow("invalid Shift-JIS in a name")
        << QByteArray("[Zorvik]\nScore1Top1Name=\x81\xFFok\x82\n") << 2
        << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBDok\xEF\xBF\xBD") << QByteArray("[Zorvik]\n");
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Zorvik]\r\nGameType=1\r\nScore1Top1Name=A\r\n") << 1 << QByteArray("A")
        << QByteArray("\xEF\xBB\xBF[Zorvik]\r\nGameType=1\r\n");
}

void TestSettings::awkwardFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, gameType);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, kept);

    Put(Path, content);
    zorvik::TSettingsLoad load = zorvik::LoadSettings(Fs(Path));
    QVERIFY(load.Result.Ok);
    QCOMPARE(load.Settings.GameType, gameType);
    QCOMPARE(Name(load.Settings, 1, 1), name);

    // A new record saved over such a file is there at the next start, and
    // what the file held besides our keys is still there too, our section
    // not doubled.
    TSessionRecords session = WithNewHighScores({{2, 123456, "新記録"}});
    session.GameType = gameType;
    zorvik::TFileResult saved = zorvik::SaveSettings(Fs(Path), session);
    QVERIFY2(saved.Ok, saved.Message.c_str());
    const QByteArray file = Slurp(Path);
    QVERIFY(file.contains(kept));
    QCOMPARE(file.count("[Zorvik]"), content.count("[Zorvik]"));
    QCOMPARE(file.startsWith("\xEF\xBB\xBF"), content.startsWith("\xEF\xBB\xBF"));
    zorvik::TSettingsLoad again = zorvik::LoadSettings(Fs(Path));
    QCOMPARE(Score(again.Settings, 2, 1), 123456);
    QCOMPARE(Name(again.Settings, 2, 1), QByteArray("新記録"));
    QCOMPARE(Name(again.Settings, 1, 1), name);
    QCOMPARE(again.Settings.GameType, gameType);
}

// A file the session could not read at start is not written at its end,
// even once it can be read again: the records in it were never seen.
void TestSettings::sessionThatCouldNotReadNeverWrites()
{
    const QByteArray records = "[Zorvik]\nScore2Top1=90000\nScore2Top1Name=Ann\n";
    Put(Path, records);
    QVERIFY(::chmod(Path.toUtf8().constData(), 0200) == 0);

    // Root reads whatever it likes, so the game runs as an ordinary user.
    const std::string outcome = testing::InChild(Fs(Dir->path()), true, [this] {
        zorvik::TSettingsFile store(Fs(Dir->path()));
        const zorvik::TSettingsLoad load = store.Load();
        if (::chmod(Path.toUtf8().constData(), 0600) != 0) return std::string("chmod failed");
        TSessionRecords session = WithNewHighScores({{2, 95000, "Bob"}});
        return Describe(load.Result) + "|" + Describe(store.Save(session));
    });
    QVERIFY2(QString::fromStdString(outcome).startsWith("failed: ") && QString::fromStdString(outcome).endsWith("|ok"),
        outcome.c_str());
    QCOMPARE(Slurp(Path), records);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

// Two copies of the game on one file: the copy that closes last enters its
// own high scores into the tables as the other copy left them.
void TestSettings::anotherCopysHighScoresStay()
{
    Put(Path, "[Zorvik]\nScore2Top1=40000\nScore2Top1Name=Old\nGameType=2\n");
    const TSettings startOfBoth = zorvik::LoadSettings(Fs(Path)).Settings;
    QCOMPARE(Score(startOfBoth, 2, 1), 40000);

    TSessionRecords first = WithNewHighScores({{2, 30000, "B"}});
    first.Top = 11;
    QVERIFY(zorvik::SaveSettings(Fs(Path), first).Ok);

    TSessionRecords last = WithNewHighScores({{2, 35000, "A1"}, {2, 30000, "A2"}, {1, 12000, "A3"}});
    last.Top = 22;
    last.GameType = 1;
    QVERIFY(zorvik::SaveSettings(Fs(Path), last).Ok);

    const TSettings after = zorvik::LoadSettings(Fs(Path)).Settings;
    const QList<QPair<int, QByteArray>> table2 = {
        {40000, "Old"}, {35000, "A1"}, {30000, "B"}, {30000, "A2"}, {20000, ""}};
    for (int rank = 1; rank <= 5; ++rank) {
        QCOMPARE(Score(after, 2, rank), table2[rank - 1].first);
        QCOMPARE(Name(after, 2, rank), table2[rank - 1].second);
    }
    QCOMPARE(Score(after, 1, 1), 12000);
    QCOMPARE(Name(after, 1, 1), QByteArray("A3"));
    QCOMPARE(after.Top, 22);
    QCOMPARE(after.GameType, 1);
}

// Two copies closing at the same moment take turns with the file: every high
// score each of them enters is weighed against the other's.
void TestSettings::copiesSavingAtOnceLoseNothing()
{
    const std::filesystem::path path = Fs(Path);
    pid_t copies[2];
    for (int first = 0; first < 2; ++first) {
        copies[first] = ::fork();
        QVERIFY(copies[first] >= 0);
        if (copies[first] == 0) {
            for (int i = 0; i < 40; ++i)
                if (!zorvik::SaveSettings(path, WithNewHighScores({{2, 30000 + first + 2 * i, "x"}})).Ok) _exit(1);
            _exit(0);
        }
    }
    for (pid_t copy : copies) {
        int status = 0;
        QCOMPARE(::waitpid(copy, &status, 0), copy);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The five best of all eighty: 30079, 30078, … 30075.
    const TSettings after = zorvik::LoadSettings(path).Settings;
    for (int rank = 1; rank <= 5; ++rank) QCOMPARE(Score(after, 2, rank), 30080 - rank);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

void TestSettings::unreadableFileIsReportedAndKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("directory named Zorvik.ini") << "directory" << QStringLiteral("ファイルではなくフォルダーです");
    QTest::newRow("file without read permission")
        << "unreadable" << QStringLiteral("ファイルやフォルダーを使う権限がありません");
    QTest::newRow("FIFO, which must not hang the start") << "fifo" << QString::fromUtf8(zorvik::NotRegularFile.data());
    QTest::newRow("socket") << "socket" << QString::fromUtf8(zorvik::NotRegularFile.data());
    QTest::newRow("link to a device") << "device" << QString::fromUtf8(zorvik::NotRegularFile.data());
    QTest::newRow("links in a loop") << "loop" << QStringLiteral("シンボリックリンクが輪になっています");
}

void TestSettings::unreadableFileIsReportedAndKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QByteArray records = "[Zorvik]\nScore1Top1=99999\nScore1Top1Name=Ann\n";
    const QByteArray path = Path.toUtf8();
    if (kind == "directory") {
        QVERIFY(QDir().mkpath(Path));
        Put(Path + "/inside", records);
    } else if (kind == "unreadable") {
        Put(Path, records);
        QVERIFY(::chmod(path.constData(), 0200) == 0);
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    } else if (kind == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        ::close(fd);
    } else if (kind == "device") {
        QVERIFY(::symlink("/dev/null", path.constData()) == 0);
    } else {
        QVERIFY(::symlink("Zorvik.ini", path.constData()) == 0);
    }
    const mode_t before = ModeOf(Path);
    const ino_t inode = InodeOf(Path);

    // Root reads whatever it likes, so the game runs as an ordinary user.
    const std::string outcome = testing::InChild(Fs(Dir->path()), true, [this] {
        zorvik::TSettingsLoad load = zorvik::LoadSettings(Fs(Path));
        const bool defaults = SameSettings(load.Settings, TSettings{});
        // Saving defaults over records the game could not read would lose them.
        return Describe(load.Result) + (defaults ? "|defaults|" : "|not defaults|")
            + Describe(zorvik::SaveSettings(Fs(Path), TSessionRecords{}));
    });
    const QStringList parts = QString::fromStdString(outcome).split('|');
    QCOMPARE(parts.size(), 3);
    QVERIFY2(
        parts[0].startsWith("failed: ") && parts[0].contains(Path) && parts[0].contains(reason), qPrintable(parts[0]));
    QVERIFY2(parts[0].contains(QStringLiteral("この回の記録は保存されません")), qPrintable(parts[0]));
    QCOMPARE(parts[1], QStringLiteral("defaults"));
    QCOMPARE(parts[2],
        QStringLiteral("failed: 設定ファイル「%1」を読み込めないため、記録を失わないよう保存しませんでした：%2。\n"
                       "ファイルにあった記録は、元のまま残っています。")
            .arg(Path, reason));

    QCOMPARE(ModeOf(Path), before);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
    if (kind == "directory") QCOMPARE(Slurp(Path + "/inside"), records);
    QCOMPARE(InodeOf(Path), inode);
    if (kind == "unreadable") {
        // Only root reads a file without read permission; its owner, who
        // runs the test otherwise, gives it back first.
        QVERIFY(::chmod(path.constData(), 0600) == 0);
        QCOMPARE(Slurp(Path), records);
    }
    if (kind == "device") QCOMPARE(QFileInfo(Path).symLinkTarget(), QStringLiteral("/dev/null"));
}

// Why a save failed, as the player reads it: a table from the error to the
// words, each reached through the real save, where a real obstacle or the
// wrapped flush or rename makes that error.
void TestSettings::failedSaveLeavesOldFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<int>("error"); // what the flush or the rename fails with
    QTest::addColumn<QString>("reason");

    const QString noPermission = "ファイルやフォルダーを使う権限がありません";
    QTest::newRow("directory is a regular file")
        << "file as directory" << 0 << QStringLiteral("途中にフォルダーではなくファイルがあります");
    QTest::newRow("write stopped half way") << "file size limit" << 0 << QStringLiteral("ファイルが大きすぎます");
    QTest::newRow("directory not writable") << "read-only directory" << 0 << noPermission;
    QTest::newRow("not permitted") << "rename" << EPERM << noPermission;
    QTest::newRow("no space left") << "fsync" << ENOSPC << QStringLiteral("ディスクの空きが足りません");
    QTest::newRow("quota used up") << "fsync" << EDQUOT << QStringLiteral("ディスクの使える量の上限に達しています");
    QTest::newRow("no room for the name of a file made anew")
        << "rename of a new file" << ENOSPC << QStringLiteral("ディスクの空きが足りません");
    QTest::newRow("read-only file system")
        << "rename" << EROFS << QStringLiteral("書き込めない（読み取り専用の）ディスクです");
    QTest::newRow("flush to disk fails") << "fsync" << EIO << QStringLiteral("ディスクの読み書きでエラーが起きました");
    QTest::newRow("no memory for the file") << "memory" << 0 << QStringLiteral("メモリが足りません");
    QTest::newRow("too many open files") << "open files" << 0 << QStringLiteral("開いているファイルが多すぎます");
    QTest::newRow("too many open files in the system")
        << "fsync" << ENFILE << QStringLiteral("開いているファイルが多すぎます");
    QTest::newRow("name too long") << "long name" << 0 << QStringLiteral("ファイルの場所の名前が長すぎます");
    QTest::newRow("any other error, with the system's words")
        << "rename" << EXDEV << QStringLiteral("思いがけないエラーが起きました（%1）").arg(std::strerror(EXDEV));
}

void TestSettings::failedSaveLeavesOldFile()
{
    QFETCH(QString, obstacle);
    QFETCH(int, error);
    QFETCH(QString, reason);

    QByteArray old = "[Zorvik]\r\nScore1Top1=99999\r\nScore1Top1Name=Ann\r\n";
    // Longer than the size limit below, and than any text of the message.
    old += "; padding" + QByteArray(2000, '.') + "\r\n";
    // Or no file yet, the save making the first.
    const bool newFile = obstacle == "rename of a new file";
    if (!newFile) Put(Path, old);
    const QString target = obstacle == "file as directory" ? Path + "/Zorvik.ini"
        : obstacle == "long name"                          ? Dir->filePath(QString(300, 'x') + "/Zorvik.ini")
                                                           : Path;
    if (obstacle == "read-only directory")
        QVERIFY(QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // Each obstacle lives and dies with a child process, so no later test
    // runs under it; as root, permissions only hold for an ordinary user.
    const std::string outcome = testing::InChild(Fs(Dir->path()), obstacle == "read-only directory", [&] {
        if (obstacle == "file size limit") {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small{};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        if (obstacle == "open files") {
            // Not one more descriptor.
            const int next = ::open("/dev/null", O_RDONLY);
            ::close(next);
            rlimit few{};
            ::getrlimit(RLIMIT_NOFILE, &few);
            few.rlim_cur = rlim_t(next);
            ::setrlimit(RLIMIT_NOFILE, &few);
        }
        if (obstacle == "fsync") FailFsyncWith = error;
        if (obstacle == "rename" || newFile) FailRenameWith = error;
        // No block as large as the file can be had.
        if (obstacle == "memory") RefuseAllocationsFrom = size_t(old.size());
        const zorvik::TFileResult saved =
            zorvik::SaveSettings(Fs(target), WithNewHighScores({{1, 100000, "overwritten"}}));
        RefuseAllocationsFrom = std::numeric_limits<size_t>::max();
        return Describe(saved);
    });
    QVERIFY(
        QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QCOMPARE(QString::fromStdString(outcome),
        "failed: 設定ファイル「" + target + "」に保存できません：" + reason
            + "。\nファイルにあった記録は、元のまま残っています。");
    if (newFile) {
        QCOMPARE(Leftovers(Dir->path()), QStringList());
        return;
    }
    QCOMPARE(Slurp(Path), old);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

void TestSettings::linksAreFollowed_data()
{
    QTest::addColumn<QString>("link");   // what Zorvik.ini points at
    QTest::addColumn<QString>("target"); // the file that really holds the records, from the directory
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("link beside it") << "real.ini"
                                    << "real.ini" << true;
    QTest::newRow("link into a dotfiles folder") << "dotfiles/zorvik/Zorvik.ini"
                                                 << "dotfiles/zorvik/Zorvik.ini" << true;
    QTest::newRow("chain of links") << "hop.ini"
                                    << "dotfiles/end.ini" << true;
    QTest::newRow("chain of ten links") << "hop1.ini"
                                        << "dotfiles/end.ini" << true;
    QTest::newRow("dangling link") << "dotfiles/new/Zorvik.ini"
                                   << "dotfiles/new/Zorvik.ini" << false;
}

void TestSettings::linksAreFollowed()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);

    const QString targetPath = Dir->filePath(target);
    QVERIFY(QDir().mkpath(Dir->filePath("dotfiles/zorvik")));
    if (targetExists) Put(targetPath, "[Zorvik]\nScore2Top1=90000\nScore2Top1Name=Ann\n");
    // A chain: hop.ini leads to the end at once, hop1.ini through hop2.ini …
    // hop9.ini.
    if (link.startsWith("hop")) {
        QString from = link;
        for (int i = 2; link == "hop1.ini" && i <= 9; ++i) {
            const QString next = QStringLiteral("hop%1.ini").arg(i);
            QVERIFY(QFile::link(next, Dir->filePath(from)));
            from = next;
        }
        QVERIFY(::symlink(
                    (Dir->path() + "/dotfiles/end.ini").toUtf8().constData(), Dir->filePath(from).toUtf8().constData())
            == 0);
    }
    QVERIFY(::symlink(link.toUtf8().constData(), Path.toUtf8().constData()) == 0);

    zorvik::TFileResult saved = zorvik::SaveSettings(Fs(Path), WithNewHighScores({{2, 50000, "Bob"}}));
    QVERIFY2(saved.Ok, saved.Message.c_str());

    // The link stays as it was, and the records went to where it leads.
    char linkText[4096] = {};
    QVERIFY(::readlink(Path.toUtf8().constData(), linkText, sizeof linkText - 1) > 0);
    QCOMPARE(QString::fromUtf8(linkText), link);
    QVERIFY(QFileInfo(targetPath).isFile());
    const TSettings after = zorvik::LoadSettings(Fs(Path)).Settings;
    QCOMPARE(Score(after, 2, 1), targetExists ? 90000 : 50000);
    QCOMPARE(Name(after, 2, targetExists ? 2 : 1), QByteArray("Bob"));
    QCOMPARE(SameSettings(zorvik::LoadSettings(Fs(targetPath)).Settings, after), true);
    if (!targetExists) QCOMPARE(ModeOf(Dir->filePath("dotfiles/new")) & 07777, mode_t(0700));
    for (const QString& dir : {Dir->path(), QFileInfo(targetPath).path()})
        for (const QString& name : Leftovers(dir)) QVERIFY2(!name.contains(".tmp."), qPrintable(dir + "/" + name));
}

// What killed saves left behind goes at the next save: the game's own temp
// names only, and only once their writer is gone.
void TestSettings::staleTempFilesGoAtTheNextSave()
{
    // A process that has ended, and a live one that started before its file.
    const pid_t ended = ::fork();
    if (ended == 0) _exit(0);
    QVERIFY(ended > 0);
    ::waitpid(ended, nullptr, 0);
    const pid_t alive = ::fork();
    if (alive == 0) {
        ::pause();
        _exit(0);
    }
    QVERIFY(alive > 0);
    auto stopAlive = qScopeGuard([alive] {
        ::kill(alive, SIGKILL);
        ::waitpid(alive, nullptr, 0);
    });

    auto temp = [](pid_t pid, int n) { return ".Zorvik.ini.tmp." + QString::number(pid) + "." + QString::number(n); };
    const QStringList stale = {temp(ended, 0), temp(ended, 7), temp(::getpid(), 3)};
    // A name that only begins as the game's do, such as one with "~" after it, is not one of them.
    QStringList kept = {temp(alive, 0), ".Zorvik.ini.tmp.x1.0", ".Other.ini.tmp." + QString::number(ended) + ".0",
        "Zorvik.ini.tmp." + QString::number(ended) + ".0", temp(ended, 0) + "~", "notes.txt"};
    for (const QString& name : stale + kept) Put(Dir->filePath(name), QByteArray(1024 * 1024, 'x'));
    // Only files go: not a link that bears such a name.
    const QString link = temp(ended, 9);
    QVERIFY(QFile::link("notes.txt", Dir->filePath(link)));
    kept += link;
    // A process id in use again by a process that started after the file was
    // written is not its writer.
    const QString reused = temp(alive, 1);
    Put(Dir->filePath(reused), "partial");
    const timespec longAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    QVERIFY(::utimensat(AT_FDCWD, Dir->filePath(reused).toUtf8().constData(), longAgo, 0) == 0);

    QVERIFY(zorvik::SaveSettings(Fs(Path), TSessionRecords{}).Ok);

    QStringList expected = kept + QStringList{"Zorvik.ini"};
    expected.sort();
    QStringList left = Leftovers(Dir->path());
    left.sort();
    QCOMPARE(left, expected);
    QCOMPARE(Slurp(Path), FreshFile);
}

// A save killed at any moment leaves the file as it was or as it was to be,
// byte for byte, and what it left behind goes at the next save.
void TestSettings::killedSavesLeaveOldOrNewContent()
{
    // A large file, so that many kills land while the new one is written.
    QByteArray padding = "[Padding]\n";
    while (padding.size() < 512 * 1024) padding += "Line=" + QByteArray(60, 'p') + "\n";
    Put(Path, padding);
    auto session = [](int top) {
        TSessionRecords s;
        s.Top = top;
        return s;
    };
    auto contentWith = [&](int top) {
        zorvik::TIniFile ini(Utf8(padding));
        zorvik::WriteSession(ini, session(top));
        return QByteArray::fromStdString(ini.Bytes());
    };
    // Kills spread over about two saves' time; the quickest of a few saves
    // stands for one, the first being slow while the disk warms up.
    qint64 saveMicros = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 4; ++i) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(zorvik::SaveSettings(Fs(Path), session(0)).Ok);
        saveMicros = std::min(saveMicros, clock.nsecsElapsed() / 1000);
    }

    std::mt19937 dice(20261217);
    int lastTop = 0;
    int midSave = 0;
    const int rounds = 200;
    for (int round = 1; round <= rounds; ++round) {
        const int base = round * 100000;
        const pid_t saver = ::fork();
        QVERIFY(saver >= 0);
        if (saver == 0) {
            for (int top = base;; ++top) zorvik::SaveSettings(Fs(Path), session(top));
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<qint64>(0, 2 * saveMicros)(dice)));
        ::kill(saver, SIGKILL);
        QCOMPARE(::waitpid(saver, nullptr, 0), saver);

        const int top = zorvik::LoadSettings(Fs(Path)).Settings.Top;
        QVERIFY2(top == lastTop || top >= base, qPrintable(QString("round %1: Top=%2").arg(round).arg(top)));
        QVERIFY2(Slurp(Path) == contentWith(top), qPrintable(QString("round %1: torn file").arg(round)));
        lastTop = top;

        if (Leftovers(Dir->path()).size() > 1) ++midSave;
        QVERIFY(zorvik::SaveSettings(Fs(Path), session(top)).Ok);
        QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
    }
    // How many kills land mid-save depends on the machine's load; the test
    // below stops a save at each of its steps for sure.
    qInfo("%d saves killed at random moments, %d of them before their rename; one save takes %lld µs", rounds, midSave,
        saveMicros);
}

// A save killed at each of its steps (stopped there by the flush and rename
// wraps, then killed): the file is the old or the new content, byte for
// byte, and whatever the save left behind goes at the next save.
void TestSettings::saveKilledAtEachStepLeavesOldOrNewContent_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("renamed");

    QTest::newRow("new content written, not yet flushed") << "flush" << false;
    QTest::newRow("flushed, not yet renamed") << "rename" << false;
    QTest::newRow("renamed, folder not yet flushed") << "folder flush" << true;
}

void TestSettings::saveKilledAtEachStepLeavesOldOrNewContent()
{
    QFETCH(QString, step);
    QFETCH(bool, renamed);

    auto session = [](int top) {
        TSessionRecords s;
        s.Top = top;
        return s;
    };
    QVERIFY(zorvik::SaveSettings(Fs(Path), session(1)).Ok);
    const QByteArray before = Slurp(Path);
    zorvik::TIniFile ini(Utf8(before));
    zorvik::WriteSession(ini, session(2));
    const QByteArray after = QByteArray::fromStdString(ini.Bytes());

    const pid_t saver = ::fork();
    QVERIFY(saver >= 0);
    if (saver == 0) {
        auto stop = [] { ::raise(SIGSTOP); };
        if (step == "flush") BeforeFsync = stop;
        if (step == "rename") BeforeRename2 = stop;
        if (step == "folder flush") BeforeRename2 = [stop] { BeforeFsync = stop; };
        zorvik::SaveSettings(Fs(Path), session(2));
        _exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(saver, &status, WUNTRACED), saver);
    QVERIFY2(WIFSTOPPED(status), "the save stopped at its step");
    QCOMPARE(::kill(saver, SIGKILL), 0);
    QCOMPARE(::waitpid(saver, nullptr, 0), saver);

    QCOMPARE(Slurp(Path), renamed ? after : before);
    // Its temporary file stays: the new content, or once the two are
    // exchanged, the old.
    QCOMPARE(Leftovers(Dir->path()).size(), 2);
    QVERIFY(zorvik::SaveSettings(Fs(Path), session(3)).Ok);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
    QCOMPARE(zorvik::LoadSettings(Fs(Path)).Settings.Top, 3);
}

// Copies of the game closing at once take turns: while a save reads, merges
// and replaces the file, it holds the folder's lock, and another copy cannot
// get even a shared one.
void TestSettings::saveHoldsTheFolderLockAgainstOtherCopies()
{
    Put(Path, FreshFile);
    const QByteArray dir = Dir->path().toUtf8();
    // Another copy's try for the lock, from a process of its own: 0 when it
    // got it, the error otherwise.
    auto otherCopyLocks = [&dir] {
        const pid_t other = ::fork();
        if (other == 0) {
            const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
            _exit(fd < 0 ? 100 : ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : errno);
        }
        int status = 0;
        ::waitpid(other, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    int duringEdit = -1;
    const zorvik::TFileUpdate update = zorvik::UpdateFileBytes(Fs(Path), [&](std::string&& current) {
        duringEdit = otherCopyLocks();
        return current;
    });

    QCOMPARE(int(update.Status), int(zorvik::TFileUpdate::TStatus::Done));
    QCOMPARE(duringEdit, EWOULDBLOCK);
    QCOMPARE(otherCopyLocks(), 0); // given back with the save
}

// Whatever a save holds open, the folder's lock and its fresh file, stays
// out of a program started meanwhile, which would otherwise go on holding
// the lock after the save.
void TestSettings::programsStartedDuringASaveGetNothingOfIt()
{
    Put(Path, FreshFile);
    QList<QPair<QString, bool>> duringEdit;
    QList<QPair<QString, bool>> duringFlush;
    BeforeFsync = [&] { duringFlush = DescriptorsIn(Dir->path()); };
    const zorvik::TFileUpdate update = zorvik::UpdateFileBytes(Fs(Path), [&](std::string&& current) {
        duringEdit = DescriptorsIn(Dir->path());
        return current + "; edited\n";
    });
    QCOMPARE(int(update.Status), int(zorvik::TFileUpdate::TStatus::Done));

    const QString folder = QFileInfo(Dir->path()).canonicalFilePath();
    QCOMPARE(duringEdit.size(), 1);
    QCOMPARE(duringEdit[0].first, folder);
    QCOMPARE(duringFlush.size(), 2);
    QVERIFY(duringFlush[0].first.startsWith(folder + "/.Zorvik.ini.tmp.")
        || duringFlush[1].first.startsWith(folder + "/.Zorvik.ini.tmp."));
    for (const auto& [path, inherited] : duringEdit + duringFlush) QVERIFY2(!inherited, qPrintable(path));
}

// A temporary file's name that is taken already, here by a link (which the
// clean-up never removes), is passed over: the save neither writes through
// the link nor puts it in the file's place.
void TestSettings::temporaryNamesTakenAlreadyArePassedOver()
{
    Put(Path, FreshFile);
    const QByteArray elsewhere = "someone else's file\n";
    Put(Dir->filePath("elsewhere.txt"), elsewhere);
    // A first save tells the name its temporary file had; the next takes
    // the names that follow.
    QString name;
    BeforeFsync = [&] {
        for (const QString& entry : Leftovers(Dir->path()))
            if (entry.startsWith(".Zorvik.ini.tmp.")) name = entry;
    };
    QVERIFY(zorvik::SaveSettings(Fs(Path), TSessionRecords{}).Ok);
    const qsizetype dot = name.lastIndexOf('.');
    QVERIFY2(dot > 0, qPrintable(name));
    QStringList links;
    for (int next = name.mid(dot + 1).toInt() + 1; links.size() < 3; ++next) {
        links << name.left(dot + 1) + QString::number(next);
        QVERIFY(QFile::link("elsewhere.txt", Dir->filePath(links.last())));
    }

    QVERIFY(zorvik::SaveSettings(Fs(Path), WithNewHighScores({{2, 50000, "Bob"}})).Ok);
    QCOMPARE(Slurp(Dir->filePath("elsewhere.txt")), elsewhere);
    QVERIFY(S_ISREG(ModeOf(Path)));
    QCOMPARE(Name(zorvik::LoadSettings(Fs(Path)).Settings, 2, 1), QByteArray("Bob"));
    QStringList expected = links + QStringList{"Zorvik.ini", "elsewhere.txt"};
    expected.sort();
    QStringList left = Leftovers(Dir->path());
    left.sort();
    QCOMPARE(left, expected);
}

void TestSettings::saveKeepsPermissionsAndCreatesPrivateDirectories()
{
    Put(Path, "[Zorvik]\nTop=1\n");
    QVERIFY(::chmod(Path.toUtf8().constData(), 0604) == 0);
    QVERIFY(zorvik::SaveSettings(Fs(Path), TSessionRecords{}).Ok);
    QCOMPARE(ModeOf(Path) & 07777, mode_t(0604));
    QCOMPARE(Slurp(Path), FreshFile);

    // Folders made for the file are its owner's only; one that was there
    // keeps its mode.
    QVERIFY(::chmod(Dir->path().toUtf8().constData(), 0755) == 0);
    const QString nested = Dir->filePath("config/zorvik/Zorvik.ini");
    QVERIFY(zorvik::SaveSettings(Fs(nested), TSessionRecords{}).Ok);
    QCOMPARE(Slurp(nested), FreshFile);
    QCOMPARE(ModeOf(Dir->filePath("config")) & 07777, mode_t(0700));
    QCOMPARE(ModeOf(Dir->filePath("config/zorvik")) & 07777, mode_t(0700));
    QCOMPARE(ModeOf(Dir->path()) & 07777, mode_t(0755));
}

void TestSettings::folderThatCannotBeListedStillTakesTheFile()
{
    const QString folder = Dir->filePath("wx");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/Zorvik.ini";
    Put(path, "[Zorvik]\nGameType=1\n");
    QVERIFY(::chmod(folder.toUtf8().constData(), 0300) == 0);

    const std::string outcome = testing::InChild(Fs(Dir->path()), true, [&] {
        return Describe(zorvik::SaveSettings(Fs(path), WithNewHighScores({{1, 15000, "x"}})));
    });
    QCOMPARE(outcome, std::string("ok"));
    QVERIFY(::chmod(folder.toUtf8().constData(), 0700) == 0);
    const TSettings after = zorvik::LoadSettings(Fs(path)).Settings;
    QCOMPARE(after.GameType, 2);
    QCOMPARE(Score(after, 1, 1), 15000);
    QCOMPARE(Leftovers(folder), QStringList{"Zorvik.ini"});
}

// The slow disk: this copy holds the lock while its flush takes long; a
// second copy gives up waiting for the lock and saves. The first copy's
// rename must not bury the second copy's high score.
void TestSettings::slowSaveKeepsTheHighScoreOfACopyThatGaveUpWaiting()
{
    Put(Path, FreshFile);
    const std::filesystem::path path = Fs(Path);
    int reached[2];
    int release[2];
    QVERIFY(::pipe(reached) == 0 && ::pipe(release) == 0);
    const pid_t slow = ::fork();
    QVERIFY(slow >= 0);
    if (slow == 0) {
        HoldFsyncReached = reached[1];
        HoldFsyncRelease = release[0];
        _exit(zorvik::SaveSettings(path, WithNewHighScores({{2, 50000, "Slow"}})).Ok ? 0 : 1);
    }
    pid_t quick = -1;
    auto cleanUp = qScopeGuard([&] {
        for (pid_t child : {slow, quick})
            if (child > 0 && ::kill(child, SIGKILL) == 0) ::waitpid(child, nullptr, 0);
        for (int fd : {reached[0], reached[1], release[0], release[1]}) ::close(fd);
    });
    auto exitedCleanly = [](pid_t child) {
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    char byte = 0;
    QCOMPARE(::read(reached[0], &byte, 1), ssize_t(1)); // the slow copy is flushing, the lock held
    quick = ::fork();
    QVERIFY(quick >= 0);
    if (quick == 0) _exit(zorvik::SaveSettings(path, WithNewHighScores({{2, 40000, "Quick"}})).Ok ? 0 : 1);
    QVERIFY(exitedCleanly(std::exchange(quick, -1)));
    QCOMPARE(Name(zorvik::LoadSettings(path).Settings, 2, 1), QByteArray("Quick"));

    QCOMPARE(::write(release[1], &byte, 1), ssize_t(1));
    QVERIFY(exitedCleanly(slow));
    cleanUp.dismiss();
    for (int fd : {reached[0], reached[1], release[0], release[1]}) ::close(fd);

    const TSettings after = zorvik::LoadSettings(path).Settings;
    QCOMPARE(Score(after, 2, 1), 50000);
    QCOMPARE(Name(after, 2, 1), QByteArray("Slow"));
    QCOMPARE(Score(after, 2, 2), 40000);
    QCOMPARE(Name(after, 2, 2), QByteArray("Quick"));
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

// A save whose file was replaced by another copy's save after it was read
// reads and merges again, however late the other save came; a file that
// never stops changing gets a bounded number of tries.
void TestSettings::saveMergesAgainWhenAnotherSaveCameFirst_data()
{
    QTest::addColumn<QString>("moment"); // when the other copy's save lands
    QTest::addColumn<bool>("fileThere"); // before either save
    QTest::addColumn<int>("noExchange"); // what a file system without exchange says, 0 where it has one
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("other"); // what lands: "save", an editor's EditInPlace(), or "removal"

    QTest::newRow("after the read, before the check") << "flush" << true << 0 << true << "save";
    QTest::newRow("between the check and the exchange") << "exchange" << true << 0 << true << "save";
    QTest::newRow("file created after the read") << "exchange" << false << 0 << true << "save";
    QTest::newRow("file system without exchange") << "flush" << true << EINVAL << true << "save";
    QTest::newRow("file system without exchange, file created after the read")
        << "flush" << false << EINVAL << true << "save";
    QTest::newRow("kernel without the exchange call") << "flush" << true << ENOSYS << true << "save";
    QTest::newRow("file system that does not support the exchange") << "flush" << true << EOPNOTSUPP << true << "save";
    QTest::newRow("another save before every try") << "every flush" << true << 0 << false << "save";
    QTest::newRow("editor writing in place, times to the second") << "flush" << true << 0 << true << "size";
    QTest::newRow("editor writing in place, same size a second later") << "flush" << true << 0 << true << "second";
    QTest::newRow("editor writing in place, same size in the same second")
        << "flush" << true << 0 << true << "nanoseconds";
    QTest::newRow("file removed between the check and the exchange") << "exchange" << true << 0 << true << "removal";
}

void TestSettings::saveMergesAgainWhenAnotherSaveCameFirst()
{
    QFETCH(QString, moment);
    QFETCH(bool, fileThere);
    QFETCH(int, noExchange);
    QFETCH(bool, saved);
    QFETCH(QString, other);

    if (fileThere) Put(Path, FreshFile + Notes);
    int score = 40000;
    QByteArray othersFile;
    std::function<void()> another = [&] {
        if (other == "removal") {
            if (!QFile::remove(Path)) std::abort();
        } else if (other == "save")
            othersFile = AnotherSave(Path, {2, score, "Other"});
        else
            othersFile = EditInPlace(Path, {2, score, "Other"}, other);
        score += 100;
        if (moment == "every flush") BeforeFsync = another;
    };
    (moment == "exchange" ? BeforeRename2 : BeforeFsync) = another;
    NoExchange = noExchange;
    const zorvik::TFileResult result = zorvik::SaveSettings(Fs(Path), WithNewHighScores({{2, 50000, "Mine"}}));
    BeforeFsync = nullptr;

    if (saved) {
        QVERIFY2(result.Ok, result.Message.c_str());
        const TSettings after = zorvik::LoadSettings(Fs(Path)).Settings;
        const bool othersThere = other != "removal";
        QCOMPARE(Name(after, 2, 1), QByteArray("Mine"));
        QCOMPARE(Name(after, 2, 2), othersThere ? QByteArray("Other") : QByteArray());
        QCOMPARE(Score(after, 2, 2), othersThere ? 40000 : 20000);
    } else {
        QCOMPARE(QString::fromStdString(result.Message),
            QStringLiteral("設定ファイル「%1」に保存できません：ほかのプログラムがファイルを書き換え続けています。"
                           "\nファイルにあった記録は、元のまま残っています。")
                .arg(Path));
        QCOMPARE(score, 40000 + 100 * zorvik::MaxSaveAttempts);
        QCOMPARE(Slurp(Path), othersFile);
    }
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

// Another copy's save lands between the check and the exchange, and its
// file cannot be put back: this copy's records are in the file, and the
// other copy's file is kept beside it under a name that no later save's
// clean-up removes. The message says so and where, and does not claim that
// the file's records were kept.
void TestSettings::otherCopysFileThatCannotGoBackIsKept_data()
{
    QTest::addColumn<bool>("setAsideFails"); // the move to that name fails as well
    QTest::addColumn<bool>("keptBefore");    // one kept that way earlier is there already

    QTest::newRow("kept beside the file") << false << false;
    QTest::newRow("kept beside one kept before") << false << true;
    QTest::newRow("not even moved aside") << true << false;
}

void TestSettings::otherCopysFileThatCannotGoBackIsKept()
{
    QFETCH(bool, setAsideFails);
    QFETCH(bool, keptBefore);

    Put(Path, FreshFile);
    const QString earlier = Dir->filePath("Zorvik.ini.other-copy-1");
    const QByteArray earlierFile = "[Zorvik]\nScore2Top1=30000\n";
    if (keptBefore) Put(earlier, earlierFile);
    QByteArray othersFile;
    BeforeRename2 = [&] {
        // The exchange: the other copy's file has landed just before.
        othersFile = AnotherSave(Path, {2, 40000, "Other"});
        BeforeRename2 = [setAsideFails] {
            // Putting it back fails, and so may moving it aside.
            FailRenameWith = EIO;
            if (!setAsideFails) BeforeRename2 = [] { FailRenameWith = 0; };
        };
    };
    const zorvik::TFileResult result = zorvik::SaveSettings(Fs(Path), WithNewHighScores({{2, 50000, "Mine"}}));
    FailRenameWith = 0;
    BeforeRename2 = nullptr;

    const TSettings after = zorvik::LoadSettings(Fs(Path)).Settings;
    QCOMPARE(Name(after, 2, 1), QByteArray("Mine"));
    QCOMPARE(Name(after, 2, 2), QByteArray());
    QStringList left = Leftovers(Dir->path());
    QVERIFY(left.removeOne("Zorvik.ini"));
    if (keptBefore) QVERIFY(left.removeOne("Zorvik.ini.other-copy-1"));
    QCOMPARE(left.size(), 1);
    const QString kept = Dir->filePath(left[0]);
    QCOMPARE(Slurp(kept), othersFile);
    QCOMPARE(left[0].startsWith(".Zorvik.ini.tmp."), setAsideFails);
    QString expected =
        QStringLiteral("設定ファイル「%1」に保存しましたが、同じときに保存したほかのゲームの記録をファイルに"
                       "戻せませんでした：ディスクの読み書きでエラーが起きました。\nその記録は「%2」に残"
                       "してあります。")
            .arg(Path, kept);
    if (setAsideFails) expected += QStringLiteral("次にゲームを終える前に、このファイルを別の名前に変えてください。");
    QCOMPARE(QString::fromStdString(result.Message), expected);
    if (setAsideFails) return;

    QCOMPARE(left[0], QStringLiteral("Zorvik.ini.other-copy-%1").arg(keptBefore ? 2 : 1));
    // Later saves, by this copy or by one started after it ended, leave it.
    QVERIFY(zorvik::SaveSettings(Fs(Path), TSessionRecords{}).Ok);
    const std::string later = testing::InChild(
        Fs(Dir->path()), false, [this] { return Describe(zorvik::SaveSettings(Fs(Path), TSessionRecords{})); });
    QCOMPARE(later, std::string("ok"));
    QCOMPARE(Slurp(kept), othersFile);
    if (keptBefore) QCOMPARE(Slurp(earlier), earlierFile);
}

// A copy that finds the folder locked by another waits for the lock rather
// than saving at once: while the lock is held it is refused again and
// again, edits nothing, and only once the lock is given back does it save.
void TestSettings::saveWaitsForTheLock()
{
    Put(Path, FreshFile);
    const int held = ::open(Dir->path().toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    int events[2];
    QVERIFY(::pipe(events) == 0);
    const pid_t saver = ::fork();
    QVERIFY(saver >= 0);
    if (saver == 0) {
        ::close(held);
        LockRefused = [&] { (void)!::write(events[1], "w", 1); };
        const zorvik::TFileUpdate update = zorvik::UpdateFileBytes(Fs(Path), [&](std::string&& current) {
            (void)!::write(events[1], "e", 1);
            return current;
        });
        _exit(update.Status == zorvik::TFileUpdate::TStatus::Done ? 0 : 1);
    }
    ::close(events[1]);
    auto cleanUp = qScopeGuard([&] {
        ::close(held);
        ::close(events[0]);
        if (::kill(saver, SIGKILL) == 0) ::waitpid(saver, nullptr, 0);
    });

    // Twenty refusals come some 200 ms into the wait, well before it ends.
    QByteArray seen;
    char event = 0;
    while (seen.count('w') < 20 && !seen.contains('e') && ::read(events[0], &event, 1) == 1) seen += event;
    QCOMPARE(seen, QByteArray(20, 'w'));
    QCOMPARE(::flock(held, LOCK_UN), 0);
    while (::read(events[0], &event, 1) == 1 && event == 'w') { }
    QCOMPARE(event, 'e');
    int status = 0;
    QCOMPARE(::waitpid(saver, &status, 0), saver);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    cleanUp.dismiss();
    ::close(held);
    ::close(events[0]);
}

// Files of every shape up to the size the game reads open with their
// records, and a save keeps all that surrounds them. How fast they open
// and in how much memory is the benchmark BM_OpenSettings's to say.
void TestSettings::largeFilesOpenWithTheirRecords_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("toTheByte"); // the save makes it exactly as large as the game reads
    QTest::newRow("blank lines up to the limit") << "blank lines" << false;
    QTest::newRow("one line up to the limit") << "one line" << false;
    QTest::newRow("a million keys in the section") << "keys" << false;
    QTest::newRow("a million sections") << "sections" << false;
    QTest::newRow("blank lines saved to the very byte of the limit") << "blank lines" << true;
}

void TestSettings::largeFilesOpenWithTheirRecords()
{
    QFETCH(QString, shape);
    QFETCH(bool, toTheByte);

    // The file is what comes before the records, the records, and what
    // follows them in their section; room is left for what a save adds,
    // or just that room.
    const QByteArray records = "[Zorvik]\nGameType=1\nScore1Top1=50000\nScore1Top1Name=Ann\n";
    TSessionRecords session = WithNewHighScores({{1, 60000, "Bob"}});
    session.GameType = 1;
    zorvik::TIniFile saved(Utf8(records));
    zorvik::WriteSession(saved, session);
    const qsizetype room = toTheByte ? qsizetype(saved.Bytes().size()) - records.size() : 4096;
    const qsizetype filler = qsizetype(zorvik::MaxFileBytes) - records.size() - room;
    QByteArray before;
    QByteArray after;
    if (shape == "blank lines") {
        before = QByteArray(filler, '\n');
    } else if (shape == "one line") {
        after = "Padding=" + QByteArray(filler, 'x') + "\n";
    } else if (shape == "keys") {
        for (int i = 0; i < 1000000; ++i) after += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    } else {
        for (int i = 0; i < 1000000; ++i) before += "[S" + QByteArray::number(i) + "]\n";
    }
    Put(Path, before + records + after);

    const zorvik::TSettingsLoad load = zorvik::LoadSettings(Fs(Path));
    QVERIFY2(load.Result.Ok, load.Result.Message.c_str());
    QCOMPARE(load.Settings.GameType, 1);
    QCOMPARE(Score(load.Settings, 1, 1), 50000);
    QCOMPARE(Name(load.Settings, 1, 1), QByteArray("Ann"));

    const zorvik::TFileResult result = zorvik::SaveSettings(Fs(Path), session);
    QVERIFY2(result.Ok, result.Message.c_str());
    const QByteArray file = Slurp(Path);
    // The keys the file lacked go after the section's last line.
    QVERIFY(file.startsWith(before + "[Zorvik]\nGameType=1\nScore1Top1=60000\nScore1Top1Name=Bob\n" + after));
    QVERIFY(file.size() <= qsizetype(zorvik::MaxFileBytes));
    QCOMPARE(file.size() == qsizetype(zorvik::MaxFileBytes), toTheByte);
    const TSettings again = zorvik::LoadSettings(Fs(Path)).Settings;
    QCOMPARE(Name(again, 1, 1), QByteArray("Bob"));
    QCOMPARE(Score(again, 1, 2), 50000);
    QCOMPARE(Name(again, 1, 2), QByteArray("Ann"));
}

// A file larger than the game reads, or one it has no memory for, cannot
// be read: the player is told, and that session leaves it alone.
void TestSettings::fileTheGameCannotHoldIsNotRead_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");

    QTest::newRow("beyond the size limit")
        << "size" << QStringLiteral("ファイルが大きすぎます（読み込めるのは 16 MiB までです）");
    QTest::newRow("no memory for it") << "memory" << QStringLiteral("メモリが足りません");
}

void TestSettings::fileTheGameCannotHoldIsNotRead()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);

    const QByteArray records = "[Zorvik]\nScore2Top1=90000\nScore2Top1Name=Ann\n" + QByteArray(1 << 20, ';') + "\n";
    Put(Path, records);
    // One byte over the limit, the rest a hole that takes no disk.
    if (obstacle == "size") QVERIFY(::truncate(Path.toUtf8().constData(), off_t(zorvik::MaxFileBytes) + 1) == 0);
    const QByteArray content = Slurp(Path);

    zorvik::TSettingsFile store(Fs(Dir->path()));
    if (obstacle == "memory") RefuseAllocationsFrom = size_t(records.size());
    const zorvik::TSettingsLoad load = store.Load();
    RefuseAllocationsFrom = std::numeric_limits<size_t>::max();
    QCOMPARE(QString::fromStdString(load.Result.Message),
        QStringLiteral("設定ファイル「%1」を読み込めません：%2。\nこの回の記録は保存されません。").arg(Path, reason));
    QVERIFY(SameSettings(load.Settings, TSettings{}));

    QVERIFY(store.Save(WithNewHighScores({{2, 95000, "Bob"}})).Ok);
    QCOMPARE(Slurp(Path), content);
    QCOMPARE(Leftovers(Dir->path()), QStringList{"Zorvik.ini"});
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
