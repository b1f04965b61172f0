#include <QTest>

#include <linux/input-event-codes.h>

#include "gameunderkwin.h"
#include "kwinsession.h"

using kwintesting::TKwinSession;
using kwintesting::TKwinWindow;

namespace {

// The dialogs and message boxes a player meets, and how each is brought up.
enum class TDialog { Scores, GameOver, Name };

const QString ScoresCaption = QStringLiteral("ハイスコア");
const QString GameOverCaption = QStringLiteral("情報");
const QString NameCaption = QStringLiteral("スコア登録");

QString CaptionOf(TDialog dialog)
{
    switch (dialog) {
    case TDialog::Scores: return ScoresCaption;
    case TDialog::GameOver: return GameOverCaption;
    case TDialog::Name: return NameCaption;
    }
    return {};
}

// The target for a dialog's place: its centre this near the main window's.
constexpr int Nearness = 24;

} // namespace

Q_DECLARE_METATYPE(TDialog)

// The real game under KWin on Wayland, seen through KWin itself: where its
// dialogs and message boxes open, which window they belong to, which
// window buttons KWin offers, and where the keys go after a click on the
// main window while a dialog is up.
class TestKwinDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogsSitOverTheGame_data();
    void dialogsSitOverTheGame();
    void keysStayWithTheDialog_data();
    void keysStayWithTheDialog();
    void minimisedDialogIsNeverLost();

private:
    // Brings `dialog` up in `game` and returns it as KWin has it.
    std::optional<TKwinWindow> Open(TGameUnderKwin& game, TDialog dialog);

    std::unique_ptr<TKwinSession> FKwin;
};

void TestKwinDialogs::initTestCase()
{
    // Before any game starts: the session brings KWin's seat its pointer.
    FKwin = std::make_unique<TKwinSession>();
    QVERIFY2(FKwin->Problem().isEmpty(), qPrintable(FKwin->Problem()));
}

std::optional<TKwinWindow> TestKwinDialogs::Open(TGameUnderKwin& game, TDialog dialog)
{
    switch (dialog) {
    case TDialog::Scores:
        if (!FKwin->Click(game.ControlCentre(QStringLiteral("BtnOption")))) return std::nullopt;
        return game.WaitForDialog(ScoresCaption);
    case TDialog::GameOver: return game.PlayToGameOver();
    case TDialog::Name:
        if (!game.PlayToGameOver() || !FKwin->PressKey(KEY_ENTER)) return std::nullopt;
        return game.WaitForDialog(NameCaption);
    }
    return std::nullopt;
}

void TestKwinDialogs::dialogsSitOverTheGame_data()
{
    QTest::addColumn<TDialog>("dialog");
    QTest::addColumn<QString>("platform");

    const QString wayland = QStringLiteral("wayland");
    QTest::newRow("scores dialog") << TDialog::Scores << wayland;
    QTest::newRow("game-over box") << TDialog::GameOver << wayland;
    QTest::newRow("name dialog") << TDialog::Name << wayland;
    QTest::newRow("scores dialog, Qt's own choice of platform") << TDialog::Scores << QString();
}

// Each dialog and box opens centred over the main window, wholly on the
// screen, as the main window's transient; KWin offers no maximise button
// on the fixed-size main window.
void TestKwinDialogs::dialogsSitOverTheGame()
{
    QFETCH(TDialog, dialog);
    QFETCH(QString, platform);

    TGameUnderKwin game(*FKwin);
    const QString failure = game.Start(LowHighScores(), platform);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(!game.Main().X11, "the game chose X11 in a Wayland session");
    QVERIFY2(!game.Main().Maximizable, qPrintable(Describe(game.Main())));

    const std::optional<TKwinWindow> shown = Open(game, dialog);
    QVERIFY2(shown, qPrintable(QStringLiteral("no %1 came up:\n").arg(CaptionOf(dialog)) + Describe(FKwin->Windows())));
    const QString windows = Describe(FKwin->Windows());
    QCOMPARE(shown->TransientFor, game.Main().Id);
    const QPoint offset = shown->Frame.center() - game.Main().Frame.center();
    QVERIFY2(std::abs(offset.x()) <= Nearness && std::abs(offset.y()) <= Nearness, qPrintable(windows));
    QVERIFY2(FKwin->ScreenGeometry().contains(shown->Frame), qPrintable(windows));
    QVERIFY2(game.Close(), qPrintable(game.Output()));
}

void TestKwinDialogs::keysStayWithTheDialog_data()
{
    QTest::addColumn<TDialog>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<quint32>>("keys");
    QTest::addColumn<QByteArray>("saved");

    // Each dialog's own keys end it: Tab to 閉じる and Space in the scores
    // dialog, Return on the box's OK, a name, Tab to OK and Space in the
    // name dialog (whose name the settings keep).
    QTest::newRow("scores dialog") << TDialog::Scores << QString() << QList<quint32>{KEY_TAB, KEY_SPACE}
                                   << QByteArray();
    QTest::newRow("game-over box") << TDialog::GameOver << QString() << QList<quint32>{KEY_ENTER} << QByteArray();
    QTest::newRow("name dialog") << TDialog::Name << QStringLiteral("Kwin") << QList<quint32>{KEY_TAB, KEY_SPACE}
                                 << QByteArray("Score2Top1Name=Kwin\n");
}

// A click on the main window while a dialog is up leaves the dialog active
// in KWin's eyes, and the keys typed next reach it.
void TestKwinDialogs::keysStayWithTheDialog()
{
    QFETCH(TDialog, dialog);
    QFETCH(QString, typed);
    QFETCH(QList<quint32>, keys);
    QFETCH(QByteArray, saved);

    TGameUnderKwin game(*FKwin);
    const QString failure = game.Start(LowHighScores());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const std::optional<TKwinWindow> shown = Open(game, dialog);
    QVERIFY2(shown, qPrintable(Describe(FKwin->Windows())));

    QVERIFY(FKwin->Click(game.Main().Client.topLeft() + QPoint(60, 60)));
    // Active in KWin's eyes, and in the game's, which has handled that.
    const bool dialogActive = FKwin->WaitForWindows(
        [&](const QList<TKwinWindow>& windows) {
            return std::any_of(windows.begin(), windows.end(), [&](const TKwinWindow& w) {
                return w.Id == shown->Id && w.Active;
            }) && game.HasFocus(CaptionOf(dialog));
        },
        kwintesting::StuckBound);
    QVERIFY2(dialogActive, qPrintable(QStringLiteral("after a click on the board:\n") + Describe(FKwin->Windows())));

    if (!typed.isEmpty()) QVERIFY(FKwin->Type(typed));
    for (quint32 key : keys) QVERIFY(FKwin->PressKey(key));
    QVERIFY2(game.WaitUntilGone(CaptionOf(dialog)),
        qPrintable(QStringLiteral("the keys did not reach the dialog:\n") + Describe(FKwin->Windows())));
    QVERIFY2(game.Close(), qPrintable(game.Output()));
    if (!saved.isEmpty()) QVERIFY2(game.Settings().contains(saved), game.Settings().constData());
}

// A dialog minimised from KWin's title bar is never lost behind a main
// window that ignores everything: either it comes back at once (on Qt 6.4
// the game hands activation back to it), or KWin, which knows it is modal
// (Qt 6.8 says so), minimises the whole game with it, and activating the
// main window, as its task bar entry would, brings the dialog back active.
void TestKwinDialogs::minimisedDialogIsNeverLost()
{
    TGameUnderKwin game(*FKwin);
    const QString failure = game.Start(LowHighScores());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const std::optional<TKwinWindow> shown = Open(game, TDialog::Scores);
    QVERIFY2(shown, qPrintable(Describe(FKwin->Windows())));
    const QString main = game.Main().Id;
    const auto state = [&](const QList<TKwinWindow>& windows, const QString& id) {
        const auto it = std::find_if(windows.begin(), windows.end(), [&](const TKwinWindow& w) { return w.Id == id; });
        return it == windows.end() ? TKwinWindow() : *it;
    };
    const auto dialogBack = [&](const QList<TKwinWindow>& windows) {
        const TKwinWindow dialog = state(windows, shown->Id);
        return dialog.Active && !dialog.Minimized;
    };

    QVERIFY(FKwin->SetMinimized(shown->Id, true));
    bool together = false;
    const bool settled = FKwin->WaitForWindows(
        [&](const QList<TKwinWindow>& windows) {
            together = state(windows, main).Minimized && state(windows, shown->Id).Minimized;
            return together || dialogBack(windows);
        },
        kwintesting::StuckBound);
    QVERIFY2(settled, qPrintable(QStringLiteral("the dialog alone minimised:\n") + Describe(FKwin->Windows())));
    if (together) {
        QVERIFY(FKwin->Activate(main));
        QVERIFY2(FKwin->WaitForWindows(dialogBack, kwintesting::StuckBound), qPrintable(Describe(FKwin->Windows())));
    }
    QVERIFY2(game.Close(), qPrintable(game.Output()));
}

QTEST_GUILESS_MAIN(TestKwinDialogs)
#include "tst_kwindialogs.moc"
