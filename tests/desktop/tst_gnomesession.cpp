#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "boardpicture.h"
#include "window/desktop/desktopplatform.h"
#include "dialogs/gamedialog.h"
#include "windowtesting.h"
#include "gnomeshell.h"

using namespace gnometesting;
using picture::Cell;

namespace {

const QString MainTitle = QStringLiteral("Zorvik 2");
const QString ScoresTitle = QStringLiteral("Zorvik - ハイスコア／設定");
const QString MessageTitle = QStringLiteral("情報");
const QString NameTitle = QStringLiteral("Zorvik - スコア登録");

// The modal window of that title once it is up in the game.
QPointer<QWidget> AwaitModal(const QString& title)
{
    QPointer<QWidget> modal;
    (void)QTest::qWaitFor(
        [&] {
            modal = QApplication::activeModalWidget();
            return modal && modal->windowTitle() == title && modal->isVisible();
        },
        ShellDeadline);
    return modal;
}

// Whether the game draws its windows' title bars: only on Qt's Wayland
// platform, and then only the game's own (whose buttons follow each
// window's flags), never Qt's, which offer minimise and maximise whatever
// the flags say and which the shell knows nothing of.
bool GameDrawsTitleBars()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
    return qgetenv("QT_WAYLAND_DECORATION") == "zorvik";
}

// Until the shell has given the dialog the keyboard and the game has taken
// it there: keys sent before would go wherever the keyboard was, as a
// player's would.
bool AwaitKeyboardIn(QWidget* dialog, const QString& title)
{
    const QPointer<QWidget> modal(dialog);
    return QTest::qWaitFor(
        [&] {
            return modal && QGuiApplication::focusWindow() == modal->windowHandle()
                && ShellWindow(title)[QStringLiteral("focus")].toBool();
        },
        ShellDeadline);
}

// Ends a message box with its OK, a dialog without a choice.
void Dismiss(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        box->button(QMessageBox::Ok)->click();
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

// Junk all round but the cell the player is about to leave, which the robot
// then guards: one step right ends the game with a score for the table.
void ArrangeLastStep(TTestZorvik& window)
{
    windowtesting::Arrange(window, Cell(18, 20), {"..###", "R.Y.#", "..###"});
    window.Game().Arrange().SetTeleports(0);
    window.Game().Arrange().BeginStageHere(99900);
}

} // namespace

// The game's main window and its dialogs as GNOME Shell on Wayland sees
// them, in a session of this test's own (undergnome.sh), with the game's
// own choice of platform there. The dialogs and message boxes are the real
// ones; the shell tells where they are, whose children they are, which
// buttons their title bars offer and which has the keyboard.
class TestGnomeSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialogSitsOverTheGame_data();
    void dialogSitsOverTheGame();
    void mainWindowOffersNoMaximise();
    void clickOnTheBoardLeavesTheKeysWithTheDialog();

private:
    // Runs `action`, which brings up the modal windows `titles` one after
    // the other; each is dismissed once it is up and on the screen, and
    // `look` is called for each on its way, with what the shell says of it
    // and of the main window.
    void Through(const QStringList& titles, const std::function<void()>& action,
        const std::function<void(QWidget*, const QJsonObject&, const QJsonObject&)>& look);

    std::unique_ptr<TWindowFixture> F;
};

void TestGnomeSession::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("ZORVIK_SHELLCTL"), "run this test under tests/desktop/undergnome.sh");
    QVERIFY2(Shell({QStringLiteral("ready")}).isEmpty() && ShellWindow(MainTitle).isEmpty(),
        "GNOME Shell does not answer, or a game is already up");
}

void TestGnomeSession::init()
{
    F = std::make_unique<TWindowFixture>();
    F->Window.FRealDialogs = true;
    F->Window.FRealMessages = true;
    QVERIFY(windowtesting::ShowAndActivate(F->Window));
    QVERIFY(!AwaitShellWindow(MainTitle).isEmpty());
}

void TestGnomeSession::cleanup()
{
    F.reset();
    (void)QTest::qWaitFor([] { return ShellWindow(MainTitle).isEmpty(); }, ShellDeadline);
}

void TestGnomeSession::Through(const QStringList& titles, const std::function<void()>& action,
    const std::function<void(QWidget*, const QJsonObject&, const QJsonObject&)>& look)
{
    QStringList unseen = titles;
    // Each modal window is looked at from within its own event loop, which
    // can end only once that look has returned: the next one is looked at
    // from a fresh call.
    std::function<void()> next = [&] {
        if (unseen.isEmpty()) return;
        const QString title = unseen.front();
        QPointer<QWidget> modal = AwaitModal(title);
        const QJsonObject shown = AwaitShellWindow(title);
        if (!modal || shown.isEmpty()) {
            // Whatever is up goes, so that the action returns.
            qWarning("%s: %s in the game, the shell shows %s", qPrintable(title), modal ? "up" : "not up",
                Shell({QStringLiteral("windows")}).constData());
            zorvik::EndModalWaits();
            return;
        }
        unseen.removeFirst();
        look(modal, shown, ShellWindow(MainTitle));
        if (modal) Dismiss(modal);
        QTimer::singleShot(0, &F->Window, next);
    };
    QTimer::singleShot(0, &F->Window, next);
    action();
    QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("never up: ") + unseen.join(u", ")));
}

void TestGnomeSession::dialogSitsOverTheGame_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("gameOver");

    QTest::newRow("scores and settings") << ScoresTitle << false;
    QTest::newRow("game-over message") << MessageTitle << true;
    QTest::newRow("name entry") << NameTitle << true;
}

// Centred over the game within 24 pixels, wholly on the screen, a child of
// the main window, and with neither minimise nor maximise on its title bar.
void TestGnomeSession::dialogSitsOverTheGame()
{
    QFETCH(QString, title);
    QFETCH(bool, gameOver);

    const QRect screen = ShellScreen();
    QVERIFY(!screen.isEmpty());

    QRect dialog, main;
    QJsonObject seen;
    const QStringList titles = gameOver ? QStringList{MessageTitle, NameTitle} : QStringList{ScoresTitle};
    Through(
        titles,
        [&] {
            if (gameOver) {
                ArrangeLastStep(F->Window);
                F->Window.StepClick(zorvik::drRight);
            } else {
                F->Window.BtnOptionClick();
            }
        },
        [&](QWidget*, const QJsonObject& shown, const QJsonObject& mainWindow) {
            if (shown[QStringLiteral("title")].toString() != title) return;
            seen = shown;
            dialog = Frame(shown);
            main = Frame(mainWindow);
        });

    QVERIFY(!seen.isEmpty());
    const QString where = DescribeOver(dialog, main);
    QCOMPARE(seen[QStringLiteral("transientFor")].toString(), MainTitle);
    const QPointF off = QRectF(dialog).center() - QRectF(main).center();
    QVERIFY2(qAbs(off.x()) <= 24 && qAbs(off.y()) <= 24, qPrintable(where));
    QVERIFY2(screen.contains(dialog), qPrintable(where));
    QCOMPARE(seen[QStringLiteral("clientDecorated")].toBool(), GameDrawsTitleBars());
    QVERIFY(!seen[QStringLiteral("canMinimize")].toBool());
    QVERIFY(!seen[QStringLiteral("canMaximize")].toBool());
}

void TestGnomeSession::mainWindowOffersNoMaximise()
{
    const QJsonObject shown = ShellWindow(MainTitle);
    QCOMPARE(shown[QStringLiteral("clientDecorated")].toBool(), GameDrawsTitleBars());
    QVERIFY(!shown[QStringLiteral("canMaximize")].toBool());
}

// A click on the board while the name dialog is up: the dialog keeps the
// keyboard, and what is typed next goes into its field.
void TestGnomeSession::clickOnTheBoardLeavesTheKeysWithTheDialog()
{
    QString typed;
    bool focused = false;
    Through(
        {MessageTitle, NameTitle},
        [&] {
            ArrangeLastStep(F->Window);
            F->Window.StepClick(zorvik::drRight);
        },
        [&](QWidget* modal, const QJsonObject& shown, const QJsonObject& mainWindow) {
            if (shown[QStringLiteral("title")].toString() != NameTitle) return;
            // A corner of the board that the dialog leaves free.
            QPoint board;
            for (const QPoint corner : {QPoint(12, 12), QPoint(432, 12), QPoint(12, 432), QPoint(432, 432)}) {
                board = OnScreen(mainWindow, corner);
                if (!Frame(shown).contains(board)) break;
            }
            QVERIFY(AwaitKeyboardIn(modal, NameTitle));
            Click(board);
            (void)AwaitKeyboardIn(modal, NameTitle);
            Shell({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")});
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("RecNameEdt"));
            (void)QTest::qWaitFor([&] { return !modal || edit->text() == QStringLiteral("ab"); }, ShellDeadline);
            if (!modal) return;
            typed = edit->text();
            focused = ShellWindow(NameTitle)[QStringLiteral("focus")].toBool();
        });
    QCOMPARE(typed, QStringLiteral("ab"));
    QVERIFY(focused);
}

// The game's own choice of platform, as its main() makes it.
ZORVIK_TEST_MAIN_AROUND(TestGnomeSession,
    (zorvik::ApplyPlatformChoice(argc, argv), zorvik::RoundScaleToWholePixels(argc, argv)), zorvik::SetUpApplication())
#include "tst_gnomesession.moc"
