/*
 * Drives test windows of the game through start, play, options and close, and checks what reaches
 * the settings store and the high-score table. The window loads from its store when built and
 * saves on closing; a lost game puts its score into the table of the game type in play. The stores
 * stand for different disks: one in memory that counts its saves, one that cannot save, one that
 * cannot load, and the real file in a temporary directory. Dialogs are either answered from values
 * set on the window beforehand or really opened and worked by a driver, which has to be armed
 * before the step that opens them.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fstream>
#include <tuple>

#include "boardpicture.h"
#include "dialogdriver.h"
#include "scriptedrandom.h"
#include "window/desktop/signalcloser.h"
#include "windowtesting.h"
#include "dialogs/zvknewrec.h"

using picture::Cell;
using zorvik::THighScores;
using zorvik::TSettings;
using zorvik::TSettingsInMemory;
using zorvik::TZorvikGame;

// Lets QTest carry the name dialog's answer in a data column. An empty optional is a dialog closed
// without OK, which is not the same as an empty name. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Junk all round but the cell the player is about to leave, which the robot
// then guards: one step right ends the game.
void ArrangeLastStep(TTestZorvik& window, int32_t score)
{
    windowtesting::Arrange(window, Cell(18, 20), {"..###", "R.Y.#", "..###"});
    window.Game().Arrange().SetTeleports(0);
    // The last step adds nothing to this score: a game arranged with 25000 enters the table with
    // 25000.
    window.Game().Arrange().BeginStageHere(score);
}

// A store whose saves always fail, as on a full disk.
class TFailingStore final : public zorvik::TSettingsStore {
public:
    // A default result counts as a load without error, so the one error a window on this store
    // reports is the save's.
    zorvik::TSettingsLoad Load() override { return {}; }
    zorvik::TFileResult Save(const zorvik::TSessionRecords&) override
    {
        return {false, "cannot save /x/Zorvik.ini: No space left on device"};
    }
};

// A store whose file could not be read at start.
class TUnreadableStore final : public zorvik::TSettingsStore {
public:
    // Two parts: default settings to play on with, and the failure to report.
    zorvik::TSettingsLoad Load() override { return {{}, {false, "cannot read /x/Zorvik.ini: Permission denied"}}; }
    zorvik::TFileResult Save(const zorvik::TSessionRecords&) override { return {}; }
};

} // namespace

// The window's side of the records: the settings read at start and written
// at close, a lost game entering the high-score table, and the game type.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void startsFromTheSettings();
    void closingSavesOnce();
    void failedSaveIsReported();
    void unreadableSettingsAreReported();
    void gameOverRegistersTheScore_data();
    void gameOverRegistersTheScore();
    void recordSurvivesAClosingSignalDuringTheMessage();
    void realNameDialogStoresTheName();
    void optionsChooseTheGameType_data();
    void optionsChooseTheGameType();
    void settingsFileRoundTrip();
    void signalDuringNameEntryKeepsTheTypedName();
    void secondSignalEndsTheFailureMessage();
    void fileUnreadableAtStartIsNeverWritten();
    void twoCopiesKeepBothHighScores();

private:
    // Shared by the windows of all tests. As a member it outlives them, for they are local to the
    // test functions.
    TScriptedRandom FDice;
};

void TestRecords::startsFromTheSettings()
{
    TSettings settings;
    settings.Left = 150;
    settings.Top = 120;
    settings.GameType = 1;
    settings.PRobot = 0;
    // The tables are indexed by game type less one, then by rank less one: [0][2] is third place
    // of game type 1.
    settings.HighScores.FTables[0][2] = {12345, "三位"};
    // Declared before the window, as in the other tests, so that it is still there for whatever
    // the window saves up to its end.
    TSettingsInMemory store(settings);
    TTestZorvik window(FDice, store);

    QCOMPARE(window.pos(), QPoint(150, 120));
    QCOMPARE(window.Game().GameType(), 1);
    // Type 1 starts with 30 teleports, type 2 with 20.
    QCOMPARE(window.Game().Teleports(), 30);
    QCOMPARE(window.Game().PRobot(), 0);
    QCOMPARE(window.Game().PRobotNum(), 0);
    QCOMPARE(window.HighScores().FTables[0][2].Score, 12345);
    QCOMPARE(window.HighScores().FTables[0][2].Name, std::string("三位"));
    // 99 stands for no score entered in this session; real ranks run from 1 to 5.
    QCOMPARE(window.NewRank(), 99);
}

void TestRecords::closingSavesOnce()
{
    TSettings settings;
    settings.PRobot = 0;
    TSettingsInMemory store(settings);
    TTestZorvik window(FDice, store);
    QVERIFY(windowtesting::ShowAndActivate(window));
    window.move(210, 170);
    window.FNameAnswer = QStringLiteral("ボク");
    // No game type is set here, so the default, 2, is played and the score goes to FTables[1].
    ArrangeLastStep(window, 99900);
    window.StepClick(zorvik::drRight);

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("BtnQuit")), Qt::LeftButton);
    // The button has closed the window already; a second close must not save again.
    window.close();

    // One save for both closes, and none at the end of the game: the new record waits in the
    // window's table until the closing.
    QCOMPARE(store.FSaves, 1);
    QCOMPARE(store.FStored.Left, window.pos().x());
    QCOMPARE(store.FStored.Top, window.pos().y());
    QCOMPARE(store.FStored.GameType, 2);
    QCOMPARE(store.FStored.PRobot, 0);
    QCOMPARE(store.FStored.HighScores.FTables[1][0].Score, 99900);
    QCOMPARE(store.FStored.HighScores.FTables[1][0].Name, std::string("ボク"));
    QVERIFY(!window.isVisible());
}

void TestRecords::failedSaveIsReported()
{
    TFailingStore store;
    TTestZorvik window(FDice, store);
    QVERIFY(windowtesting::ShowAndActivate(window));
    window.close();
    // The failure is reported, but it does not keep the window open.
    QCOMPARE(window.FErrors, QStringList{"cannot save /x/Zorvik.ini: No space left on device"});
    QVERIFY(!window.isVisible());
}

void TestRecords::unreadableSettingsAreReported()
{
    TUnreadableStore store;
    TTestZorvik window(FDice, store);
    QVERIFY(window.FErrors.isEmpty()); // not before the window is up
    // The report comes through the event loop, after the constructor has returned, so it has to be
    // waited for.
    QTRY_COMPARE(window.FErrors, QStringList{"cannot read /x/Zorvik.ini: Permission denied"});
    QCOMPARE(window.Game().GameType(), 2);
}

void TestRecords::gameOverRegistersTheScore_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<int>("score");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<int>("rank");          // 0: no entry, no dialog
    QTest::addColumn<QStringList>("names"); // the table's names afterwards

    const QStringList none(5, QString());
    // The default table of type 2 holds 20000 at rank 5, and a score has to be higher to enter.
    // 20100 in the next row takes first place at once.
    QTest::newRow("equal to rank 5 does not enter") << 2 << 20000 << std::optional<QString>("x") << 0 << none;
    // The table keeps the answer's blanks as given, the full-width one in front and the plain one
    // behind.
    QTest::newRow("beats them all") << 2 << 20100 << std::optional<QString>("　ボク ") << 1
                                    << QStringList{"　ボク ", "", "", "", ""};
    // The score enters all the same, with an empty name.
    QTest::newRow("closed without OK keeps no name") << 2 << 30000 << std::optional<QString>() << 1 << none;
    // 15000 lies between the seeded 20000 and 10000, so it takes rank 3; c and d move down one and
    // e drops out.
    QTest::newRow("hard game, below the seeded entries")
        << 1 << 15000 << std::optional<QString>("ok") << 3 << QStringList{"a", "b", "ok", "c", "d"};
    QTest::newRow("no table for type 3") << 3 << 99999 << std::optional<QString>("x") << 0 << none;
}

void TestRecords::gameOverRegistersTheScore()
{
    QFETCH(int, gameType);
    QFETCH(int, score);
    QFETCH(std::optional<QString>, answer);
    QFETCH(int, rank);
    QFETCH(QStringList, names);

    TSettings settings;
    settings.GameType = gameType;
    settings.PRobot = 0;
    // Only type 1 gets seeded entries; the rows of type 2 play against the default table.
    settings.HighScores.FTables[0] = {{{30000, "a"}, {20000, "b"}, {10000, "c"}, {9000, "d"}, {8000, "e"}}};
    TSettingsInMemory store(settings);
    TTestZorvik window(FDice, store);
    window.FNameAnswer = answer;
    ArrangeLastStep(window, score);

    // The whole end of the game runs within this call, message and name question included, so the
    // answer has to be set before it.
    window.StepClick(zorvik::drRight);

    QCOMPARE(window.FMessages.size(), 1);
    QCOMPARE(window.FMessages[0].Text, QStringLiteral("     ゲームオーバーです.       "));
    if (rank == 0) {
        QVERIFY(window.FNameAsks.isEmpty());
        QCOMPARE(window.NewRank(), 99);
        return;
    }
    QCOMPARE(window.FNameAsks.size(), 1);
    QCOMPARE(window.FNameAsks[0].Rank, rank);
    QCOMPARE(window.FNameAsks[0].ScoreText, QString::number(score));
    // The game-over message had been shown before the name was asked for.
    QCOMPARE(window.FNameAsks[0].MessagesBefore, 1);
    QCOMPARE(window.NewRank(), rank);
    // The row of type 3, which has no table, has returned above, so there is a table to point to
    // here.
    const zorvik::THighScoreTable& table = *window.HighScores().TableFor(gameType);
    QCOMPARE(table[rank - 1].Score, score);
    for (int r = 0; r < 5; ++r) QCOMPARE(QString::fromStdString(table[r].Name), names[r]);
}

void TestRecords::recordSurvivesAClosingSignalDuringTheMessage()
{
    TSettings settings;
    settings.PRobot = 0;
    TSettingsInMemory store(settings);
    TTestZorvik window(FDice, store);
    QVERIFY(windowtesting::ShowAndActivate(window));
    window.FNameAnswer = QStringLiteral("never asked");
    // Closes the window while the game-over message is still up, as a closing signal would.
    window.DuringMessage = [&window] { window.close(); };
    ArrangeLastStep(window, 25000);

    window.StepClick(zorvik::drRight);

    QVERIFY(window.FNameAsks.isEmpty());
    // A close alone saves once, as closingSavesOnce shows. The lost game brings a second save
    // here, and what is stored in the end must hold the score, though nobody could be asked for a
    // name.
    QCOMPARE(store.FSaves, 2);
    QCOMPARE(store.FStored.HighScores.FTables[1][0].Score, 25000);
    QCOMPARE(store.FStored.HighScores.FTables[1][0].Name, std::string());
}

void TestRecords::realNameDialogStoresTheName()
{
    TSettings settings;
    settings.PRobot = 0;
    TSettingsInMemory store(settings);
    TTestZorvik window(FDice, store);
    window.FRealDialogs = true;
    QVERIFY(windowtesting::ShowAndActivate(window));
    ArrangeLastStep(window, 20500);
    QString shown;
    // Armed before the step, which does not return until the dialog has ended. The text is copied
    // out and compared later, because a QCOMPARE in the lambda would leave only the lambda.
    WhenModal<zorvik::TRecFrm>([&shown](zorvik::TRecFrm* dialog) {
        shown = dialog->findChild<QLabel*>(QStringLiteral("MessageLbl"))->text();
        TypeText(dialog->findChild<QLineEdit*>(QStringLiteral("RecNameEdt")), QStringLiteral("ボク２号"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    });

    window.StepClick(zorvik::drRight);

    QCOMPARE(shown, QStringLiteral("高得点です。1位です！　メッセージを入れてください。"));
    QCOMPARE(window.HighScores().FTables[1][0].Name, std::string("ボク２号"));
    QCOMPARE(window.HighScores().FTables[1][0].Score, 20500);
}

void TestRecords::optionsChooseTheGameType_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("newGame");

    QTest::newRow("closed: nothing changes") << 2 << false << 1 << 2 << false;
    QTest::newRow("type 1 chosen") << 2 << true << 1 << 1 << true;
    QTest::newRow("same type confirmed still starts anew") << 2 << true << 2 << 2 << true;
    // A game type without a table of its own survives a look at the options; only confirming
    // replaces it.
    QTest::newRow("unknown type kept when closed") << 3 << false << 2 << 3 << false;
    QTest::newRow("unknown type replaced") << 3 << true << 2 << 2 << true;
}

void TestRecords::optionsChooseTheGameType()
{
    QFETCH(int, before);
    QFETCH(bool, confirmed);
    QFETCH(int, chosen);
    QFETCH(int, after);
    QFETCH(bool, newGame);

    TSettings settings;
    settings.GameType = before;
    settings.PRobot = 0;
    TSettingsInMemory store(settings);
    TTestZorvik window(FDice, store);
    // A mark to tell the games apart: a new game is back at stage 1, the old one stays at 7.
    window.Game().Arrange().SetStage(7);
    window.FOptionsAnswer = {confirmed, chosen};

    window.BtnOptionClick();

    QCOMPARE(window.FOptionAsks, 1);
    QCOMPARE(window.Game().GameType(), after);
    QCOMPARE(window.Game().Stage(), newGame ? 1 : 7);
    if (newGame) QCOMPARE(window.Game().Teleports(), after == 2 ? 20 : 30);
    QVERIFY(window.FMessages.isEmpty());
    // The game type the session plays is the one it keeps.
    window.close();
    QCOMPARE(store.FSaves, 1);
    QCOMPARE(store.FStored.GameType, after);
}

// The real file: created with every key on the first close, read back on
// the next start, a full-width name and its inner blanks intact.
void TestRecords::settingsFileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path exeDir = dir.path().toStdString();
    {
        zorvik::TSettingsFile store(exeDir);
        TTestZorvik window(FDice, store);
        QVERIFY(windowtesting::ShowAndActivate(window));
        window.move(123, 111);
        window.FNameAnswer = QStringLiteral("ロボ　キラー");
        // The score is to enter the table of type 1, while the file is to name type 2: the table
        // goes by the type at the game's end, the saved type by the one at closing.
        window.Game().SetGameType(1);
        ArrangeLastStep(window, 10500);
        window.StepClick(zorvik::drRight);
        window.Game().SetGameType(2);
        window.close();
        QVERIFY(window.FErrors.isEmpty());
    }
    std::ifstream file(exeDir / "Zorvik.ini");
    // The brackets round the first iterator keep the line from being read as the declaration of a
    // function.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The newline in front ties a key to the start of its line. The default entries, such as 20000
    // at rank 5 of type 2, are written too, though nobody played for them.
    for (const char* key : {"[Zorvik]", "\nTop=", "\nLeft=", "\nGameType=2", "\nPRobot=1", "\nScore1Top1=10500",
             "\nScore1Top5Name=", "\nScore2Top5=20000", "\nScore2Top5Name="})
        QVERIFY2(text.find(key) != std::string::npos, key);

    zorvik::TSettingsFile store(exeDir);
    TTestZorvik window(FDice, store);
    QCOMPARE(window.HighScores().FTables[0][0].Score, 10500);
    QCOMPARE(window.HighScores().FTables[0][0].Name, std::string("ロボ　キラー"));
    QCOMPARE(window.Game().GameType(), 2);
}

// A logout while the name-entry dialog is up: what was typed so far is the
// name, trimmed as the file would trim it, and the session ends.
void TestRecords::signalDuringNameEntryKeepsTheTypedName()
{
    TSettings settings;
    settings.PRobot = 0;
    TSettingsInMemory store(settings);
    TTestZorvik window(FDice, store);
    window.FRealDialogs = true;
    // Turns SIGTERM into a closing of the window; without it the signal would end the test program
    // itself.
    zorvik::TSignalCloser closer(window);
    QVERIFY(windowtesting::ShowAndActivate(window));
    ArrangeLastStep(window, 20500);
    // Becomes null when the dialog is destroyed, so it can be checked after the step without
    // touching a dead object.
    QPointer<zorvik::TRecFrm> asked;
    WhenModal<zorvik::TRecFrm>([&asked](zorvik::TRecFrm* dialog) {
        asked = dialog;
        TypeText(dialog->findChild<QLineEdit*>(QStringLiteral("RecNameEdt")), QStringLiteral("  ボク３号 "));
        ::raise(SIGTERM);
    });

    window.StepClick(zorvik::drRight);

    QVERIFY(asked.isNull()); // ended and gone
    QVERIFY(!window.isVisible());
    // One save is enough here: the signal ends the dialog first, and the score is stored together
    // with its name.
    QCOMPARE(store.FSaves, 1);
    QCOMPARE(store.FStored.HighScores.FTables[1][0].Score, 20500);
    QCOMPARE(store.FStored.HighScores.FTables[1][0].Name, std::string("ボク３号"));
}

// The save at a signal failed and says so; a second signal, as a logout
// sends, ends that message instead of waiting for a person.
void TestRecords::secondSignalEndsTheFailureMessage()
{
    TFailingStore store;
    TTestZorvik window(FDice, store);
    window.FRealDialogs = true;
    zorvik::TSignalCloser closer(window);
    QVERIFY(windowtesting::ShowAndActivate(window));
    bool endedBySignal = false;
    // Waits for the message of the first signal, raised below, and sends the second one while it
    // is up. The outcome goes into a flag, since a QVERIFY in the lambda would not end the test.
    WhenModal<QMessageBox>([&endedBySignal](QMessageBox* box) {
        ::raise(SIGTERM);
        endedBySignal = QTest::qWaitFor([box] { return !box->isVisible(); }, PatienceMs);
    });

    ::raise(SIGTERM);
    // The signal is acted on from the event loop, not within raise().
    QTRY_VERIFY(!window.isVisible());

    QVERIFY(endedBySignal);
    QCOMPARE(window.FErrors, QStringList{"cannot save /x/Zorvik.ini: No space left on device"});
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// Records the game could not read at start are not overwritten at close,
// even when the file has become readable meanwhile.
void TestRecords::fileUnreadableAtStartIsNeverWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Zorvik.ini"));
    // A directory in the file's place cannot be read even by root, whom file permissions would not
    // stop.
    QVERIFY(QDir().mkdir(path)); // not readable as a file

    zorvik::TSettingsFile store(dir.path().toStdString());
    TTestZorvik window(FDice, store);
    QTRY_COMPARE(window.FErrors.size(), 1);
    // The message names the file and warns that this session's records will not be saved.
    QVERIFY2(
        window.FErrors[0].contains(path) && window.FErrors[0].contains(QStringLiteral("この回の記録は保存されません")),
        qPrintable(window.FErrors[0]));

    // Succeeds only on an empty directory, so the game has put nothing there either.
    QVERIFY(QDir().rmdir(path));
    const QByteArray records = "[Zorvik]\nScore2Top1=90000\nScore2Top1Name=Ann\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(records);
    }
    window.FNameAnswer = QStringLiteral("Bob");
    // Higher than the 90000 in the file, so there is a new record that a save would write.
    ArrangeLastStep(window, 95000);
    window.StepClick(zorvik::drRight);
    window.close();

    QCOMPARE(window.FErrors.size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), records);
}

// Two copies of the game on one file, each with a high score of its own:
// whichever closes last, both high scores are kept.
void TestRecords::twoCopiesKeepBothHighScores()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    zorvik::TSettingsFile firstStore(dir.path().toStdString());
    zorvik::TSettingsFile secondStore(dir.path().toStdString());
    TTestZorvik first(FDice, firstStore);
    TTestZorvik second(FDice, secondStore);
    // Both windows were built before either plays, so neither has read the other's score.
    for (auto [window, score, name] : {std::tuple{&first, 25000, "A"}, std::tuple{&second, 30000, "B"}}) {
        window->FNameAnswer = QString::fromUtf8(name);
        ArrangeLastStep(*window, score);
        window->StepClick(zorvik::drRight);
        QCOMPARE(window->HighScores().FTables[1][0].Score, score);
    }
    // The copy with the lower score closes last. Its own table knows nothing of the 30000, so
    // merely writing that table out would lose B.
    second.close();
    first.close();
    QVERIFY(first.FErrors.isEmpty() && second.FErrors.isEmpty());

    zorvik::TSettingsFile store(dir.path().toStdString());
    TTestZorvik again(FDice, store);
    const zorvik::THighScoreTable& table = again.HighScores().FTables[1];
    QCOMPARE(table[0].Score, 30000);
    QCOMPARE(table[0].Name, std::string("B"));
    QCOMPARE(table[1].Score, 25000);
    QCOMPARE(table[1].Name, std::string("A"));
    // Below the two new scores the default entries go on, moved down two ranks.
    QCOMPARE(table[2].Score, 20000);
}

ZORVIK_WINDOW_TEST_MAIN(TestRecords)
#include "tst_records.moc"
