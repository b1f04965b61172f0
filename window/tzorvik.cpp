#include "window/tzorvik.h"

#include "ui_tzorvik.h"

#include <algorithm>

#include <QCloseEvent>
#include <QPushButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

#include "dialogs/dialoglook.h"
#include "dialogs/gamedialog.h"
#include "resources/gameresources.h"
#include "window/desktop/windowplacement.h"
#include "dialogs/zvknewrec.h"

namespace zorvik {

namespace {

const QString StuckText = QStringLiteral(" 動けなくなりました. テレポートしてください.  ");
const QString GameOverText = QStringLiteral("     ゲームオーバーです.       ");

constexpr int BoardPixels = BoardSize * TZorvikGame::CellSize;
static_assert(BoardPixels <= 600, "the board would not fit on a screen");

// The client area, and the window's outer size as designed: 563 × 474, a
// frame of 3 pixels at the sides and the bottom and a title bar of 27 at the
// top (its top border included). Placing the window at start goes by these:
// on X11 the window manager adds its frame only when it maps the window, so
// the real frame is not known before the window is first shown.
constexpr QSize ClientSize(BoardPixels + 116, BoardPixels + 3);
constexpr QSize DesignedFrame(BoardPixels + 122, BoardPixels + 33);
constexpr int DesignedTitleHeight =
    DesignedFrame.height() - ClientSize.height() - (DesignedFrame.width() - ClientSize.width()) / 2;
static_assert(DesignedTitleHeight == 27);

// The eight steps and the input that runs them: the button of the pad, the
// characters typed for it (its keypad digit and its letter in either case),
// a key that steps from anywhere (the arrows, whatever modifier is held),
// and a key that steps only as a keypad key. With NumLock off the keypad's
// 7, 9, 1 and 3 arrive as Home, PageUp, End and PageDown, and 8, 4, 6, 2 as
// the arrows; the same keys of the main block do nothing, and so does the
// keypad's 5, which then arrives as Clear.
constexpr Qt::Key NoKey = Qt::Key(0);

struct TStepInput {
    QPushButton* Ui::TZorvik::*Button;
    TDirection Direction;
    char16_t Characters[3];
    Qt::Key Key;
    Qt::Key KeypadKey;
};

constexpr TStepInput StepInputs[] = {
    {&Ui::TZorvik::BtnY, drUpLeft, {u'7', u'Y', u'y'}, NoKey, Qt::Key_Home},
    {&Ui::TZorvik::BtnK, drUp, {u'8', u'K', u'k'}, Qt::Key_Up, NoKey},
    {&Ui::TZorvik::BtnU, drUpRight, {u'9', u'U', u'u'}, NoKey, Qt::Key_PageUp},
    {&Ui::TZorvik::BtnH, drLeft, {u'4', u'H', u'h'}, Qt::Key_Left, NoKey},
    {&Ui::TZorvik::BtnL, drRight, {u'6', u'L', u'l'}, Qt::Key_Right, NoKey},
    {&Ui::TZorvik::BtnB, drDownLeft, {u'1', u'B', u'b'}, NoKey, Qt::Key_End},
    {&Ui::TZorvik::BtnJ, drDown, {u'2', u'J', u'j'}, Qt::Key_Down, NoKey},
    {&Ui::TZorvik::BtnN, drDownRight, {u'3', u'N', u'n'}, NoKey, Qt::Key_PageDown},
};

// The pictures of the legend, the hint frame and the direction pad.
struct TLabelPicture {
    TPictureLabel* Ui::TZorvik::*Label;
    TPicture Picture;
};

constexpr TLabelPicture LabelPictures[] = {
    {&Ui::TZorvik::ImageRobot, TPicture::Robot},
    {&Ui::TZorvik::ImageJunkHeap, TPicture::JunkHeap},
    {&Ui::TZorvik::ImageYou, TPicture::You},
    {&Ui::TZorvik::ImageProbot, TPicture::Probot},
    {&Ui::TZorvik::ImageFrame, TPicture::Frame},
    {&Ui::TZorvik::ImageArrow, TPicture::Arrow},
};

} // namespace

TZorvik::TZorvik(TRandomSource& rng, TSettingsStore& store, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TZorvik>())
    , FStore(store)
    , FLoaded(FStore.Load())
    , FGame(rng, FLoaded.Settings.GameType, FLoaded.Settings.PRobot)
    , FHighScores(FLoaded.Settings.HighScores)
{
    FormCreate();
}

TZorvik::~TZorvik()
{
    // The native window outlives this part of the object while it is torn
    // down; it must not call back into a half-destroyed window.
    if (QWindow* window = windowHandle()) window->removeEventFilter(this);
}

void TZorvik::FormCreate()
{
    ui->setupUi(this);
    for (const TLabelPicture& picture : LabelPictures)
        (ui.get()->*picture.Label)->setPixmap(QPixmap::fromImage(GamePicture(picture.Picture)));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    UseGameFont(*this);
    PaintWhite(*this);
    PaintButtonFace(*ui->Panel1);
    PaintWhite(*ui->Panel2);

    // Labels fit their text in whatever face stands in for the game font.
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7})
        label->adjustSize();

    // The outer top-left corner, where the window was when it last closed,
    // unless that leaves the title bar off the screens. Under Wayland the
    // compositor places the window whatever is asked.
    const QPoint stored(FLoaded.Settings.Left, FLoaded.Settings.Top);
    move(PlatformKnowsWindowPositions() ? PlaceWindowOnScreens(stored, DesignedFrame, DesignedTitleHeight) : stored);
    LayOut();

    FBoard.SetSprites({ui->ImageRobot->pixmap().toImage(), ui->ImageJunkHeap->pixmap().toImage(),
        ui->ImageYou->pixmap().toImage(), ui->ImageFrame->pixmap().toImage(), ui->ImageProbot->pixmap().toImage()});
    ui->BoardView->Show(&FBoard.Image());

    FGame.SetObserver(this);
    DispBoard();
    DispCounters();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    ConnectControls();
    Timer1->start();

    if (!FLoaded.Result.Ok) {
        // Said once the window is up; the file is left alone at close.
        const QString message = QString::fromStdString(FLoaded.Result.Message);
        QTimer::singleShot(0, this, [this, message] { ShowError(message); });
    }
}

void TZorvik::LayOut()
{
    ui->Panel1->setGeometry(BoardPixels + 3, 0, 113, BoardPixels + 2);
    // The board's outline runs along pixel 443, so the client area is one
    // row taller than the panel.
    setFixedSize(ClientSize);
    ui->BtnQuit->move(ui->BtnQuit->x(), ui->Panel1->height() - 36);
}

void TZorvik::ConnectControls()
{
    for (const TStepInput& step : StepInputs)
        connect(ui.get()->*step.Button, &QPushButton::clicked, this, [this, d = step.Direction] { StepClick(d); });
    connect(ui->BtnTeleport, &QPushButton::clicked, this, &TZorvik::BtnTeleportClick);
    connect(ui->BtnUndo, &QPushButton::clicked, this, [this] { FGame.Undo(); });
    connect(ui->BtnNewGame, &QPushButton::clicked, this, [this] { FGame.NewGame(); });
    connect(ui->BtnOption, &QPushButton::clicked, this, &TZorvik::BtnOptionClick);
    connect(ui->BtnQuit, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->BoardView, &TBoardView::MouseDown, this, &TZorvik::FormMouseDown);
    connect(ui->BoardView, &TBoardView::MouseMove, this, &TZorvik::FormMouseMove);
    connect(Timer1, &QTimer::timeout, this, &TZorvik::Timer1Timer);
}

// ---- Drawing ----------------------------------------------------------------

void TZorvik::DispBoard()
{
    FBoard.DispBoard(FGame);
    ui->BoardView->update();
}

void TZorvik::FormPaint()
{
    DispBoard();
}

void TZorvik::DispCounters()
{
    ui->EditStage->setText(QString::number(FGame.Stage()));
    ui->EditTeleport->setText(QString::number(FGame.Teleports()));
    ui->EditScore->setText(QString::number(FGame.Score()));
    ui->EditRest->setText(QString::number(FGame.Robots()));
    ui->BtnUndo->setEnabled(FGame.UndoGate());
}

void TZorvik::BoardChanged()
{
    DispBoard();
}

void TZorvik::CountersChanged()
{
    DispCounters();
}

void TZorvik::Timer1Timer()
{
    if (FHintTicks < 10) {
        ++FHintTicks;
        return;
    }
    DispBoard();
    FHintTicks = 0;
}

// ---- The player's actions ---------------------------------------------------

void TZorvik::TurnEnded(TTurnOutcome outcome)
{
    // The board is on the screen before a message holds the game up: the
    // player reads the position that ended the turn behind the message, not
    // the one before it.
    if (outcome == TTurnOutcome::Stuck || outcome == TTurnOutcome::GameOver) ui->BoardView->repaint();
    switch (outcome) {
    case TTurnOutcome::Stuck: ShowInformation(StuckText); break;
    case TTurnOutcome::GameOver:
        ShowInformation(GameOverText);
        ScoreRecord();
        break;
    case TTurnOutcome::Refused:
    case TTurnOutcome::PlayOn: break;
    }
}

void TZorvik::ShowInformation(const QString& text)
{
    TGameMessageBox box(QMessageBox::Information, QStringLiteral("情報"), text, QMessageBox::Ok, this);
    UseGameFont(box);
    box.exec();
}

void TZorvik::ShowError(const QString& text)
{
    TGameMessageBox box(
        QMessageBox::Critical, QStringLiteral("Zorvik 2"), text, QMessageBox::Ok, isVisible() ? this : nullptr);
    UseGameFont(box);
    box.exec();
}

bool TZorvik::AskName(int32_t rank, const QString& scoreText, QString* name)
{
    return RunNameEntry(this, rank, scoreText, name);
}

TOptResult TZorvik::AskOptions()
{
    return RunOptions(this, FHighScores, FGame.GameType());
}

void TZorvik::ScoreRecord()
{
    const int32_t rank = FHighScores.Insert(FGame.GameType(), FGame.Score());
    if (rank == 0) return;
    FNewRank = rank;
    FNewHighScores.push_back({FGame.GameType(), FGame.Score(), {}});
    // A closing signal may have ended the session while the game-over
    // message was up: the new entry is then saved as it is, without a name.
    if (!FClosed) {
        QString name;
        FNaming = true;
        const bool named = AskName(FNewRank, ui->EditScore->text(), &name);
        FNaming = false;
        // After a close the entry already went out with the name typed so far.
        if (named && !FClosed) NameNewHighScore(name);
    }
    if (FClosed && !FNewHighScores.empty()) SaveSettings();
}

void TZorvik::NameNewHighScore(const QString& name)
{
    (*FHighScores.TableFor(FGame.GameType()))[FNewRank - 1].Name = name.toStdString();
    FNewHighScores.back().Name = name.toStdString();
}

// A closed window takes no more turns: its records are saved, and a turn
// could end in a message that waits for a person, holding up the close.
// (Keys already on their way can still reach it while it hides.)
void TZorvik::StepClick(TDirection d)
{
    if (FClosed) return;
    TurnEnded(FGame.Step(d));
}

void TZorvik::BtnTeleportClick()
{
    if (FClosed) return;
    TurnEnded(FGame.Teleport());
}

void TZorvik::BtnOptionClick()
{
    const TOptResult chosen = AskOptions();
    if (chosen.NewGameRequested) {
        FGame.SetGameType(chosen.GameType);
        FGame.NewGame();
    }
}

// ---- Keyboard and mouse -----------------------------------------------------

void TZorvik::FormKeyPress(QChar key)
{
    if (key == u'Q' || key == u'q') {
        BtnTeleportClick();
        return;
    }
    for (const TStepInput& step : StepInputs) {
        if (std::find(std::begin(step.Characters), std::end(step.Characters), key.unicode())
            != std::end(step.Characters)) {
            StepClick(step.Direction);
            return;
        }
    }
}

void TZorvik::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Escape) {
        FGame.Undo();
        return;
    }
    const bool keypad = shift.testFlag(Qt::KeypadModifier);
    for (const TStepInput& step : StepInputs) {
        if ((step.Key != NoKey && key == step.Key) || (keypad && step.KeypadKey != NoKey && key == step.KeypadKey)) {
            StepClick(step.Direction);
            return;
        }
    }
}

void TZorvik::FormMouseDown(QPoint at)
{
    // Only the cell numbers are compared; the step itself refuses a
    // neighbour number that wrapped around an edge of the board.
    const int32_t cell = TBoardSurface::ZahyoToNum(at.x(), at.y());
    const int32_t player = FGame.PlayerNum();
    for (TDirection d : ReadingOrder) {
        if (cell == NeighbourNum(player, d)) {
            StepClick(d);
            return;
        }
    }
}

void TZorvik::FormMouseMove(QPoint at)
{
    // The zone is the square that the frames of the eight neighbours cover,
    // and one pixel more to the right and at the bottom.
    const QPoint you = TBoardSurface::NumToZahyo(FGame.PlayerNum());
    if (!(you.x() - 10 < at.x() && at.x() < you.x() + 20 && you.y() - 10 < at.y() && at.y() < you.y() + 20)) return;
    FHintTicks = 0;
    const int32_t player = FGame.PlayerNum();
    for (TDirection d : ReadingOrder) {
        if (CanGo(player, d) && FGame.Touch(NeighbourNum(player, d)) == 0) FBoard.DrawFrame(NeighbourNum(player, d));
    }
    ui->BoardView->UpdateBoard(QRect(you.x() - 9, you.y() - 9, 29, 29));
}

// ---- Window events ----------------------------------------------------------

void TZorvik::showEvent(QShowEvent* event)
{
    // Key events and uncovering reach the native window before any widget:
    // watching it is how the window sees every key whichever control has
    // the focus. Installing again after a re-creation of the native window
    // is harmless.
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    QWidget::showEvent(event);
}

bool TZorvik::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != windowHandle()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        FormKeyDown(key->key(), key->modifiers());
        if (key->text().size() == 1) FormKeyPress(key->text().front());
        break;
    }
    case QEvent::Expose:
        if (windowHandle()->isExposed()) FormPaint();
        break;
    default: break;
    }
    // The key still goes on to the focused control.
    return false;
}

void TZorvik::setVisible(bool visible)
{
    if (!visible) AwaitShownFrame(*this);
    QWidget::setVisible(visible);
}

void TZorvik::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TZorvik::FormClose()
{
    if (FClosed) {
        // Asked again, say by a second signal while a message about the
        // first close is still up: the file is safe or the failure shown.
        EndModalWaits();
        return;
    }
    FClosed = true;
    Timer1->stop();
    FBoard.ReleaseSprites();
    if (FNaming) {
        // Only a signal closes the window while it waits for a name; what
        // was typed so far is the name, as the file would trim it.
        if (auto* dialog = findChild<TRecFrm*>(QString(), Qt::FindDirectChildrenOnly)) {
            QString typed = dialog->EnteredName();
            qsizetype begin = 0, end = typed.size();
            while (begin < end && (typed[begin] == u' ' || typed[begin] == u'\t')) ++begin;
            while (end > begin && (typed[end - 1] == u' ' || typed[end - 1] == u'\t')) --end;
            NameNewHighScore(typed.mid(begin, end - begin));
        }
    }
    SaveSettings();
    // Whatever the session was waiting in ends with it.
    EndModalWaits();
}

void TZorvik::SaveSettings()
{
    TSessionRecords session;
    // Where the window's position cannot be told, the one read at start stays.
    const QPoint at = PlatformKnowsWindowPositions() ? pos() : QPoint(FLoaded.Settings.Left, FLoaded.Settings.Top);
    session.Top = at.y();
    session.Left = at.x();
    session.GameType = FGame.GameType();
    session.PRobot = FGame.PRobot();
    session.NewHighScores = FNewHighScores;
    const TFileResult saved = FStore.Save(session);
    if (saved.Ok)
        FNewHighScores.clear();
    else
        ShowError(QString::fromStdString(saved.Message));
}

} // namespace zorvik
