#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>

#include "boardlook.h"
#include "probedgame.h"
#include "window/desktop/screenscale.h"
#include "windowtesting.h"

using namespace windowtesting;

namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr int BoardSide = 444; // the board's white square, its outline included
constexpr int Cells = 49;

// How many pixels from `from`, stepping by `step`, are black before the
// first that is not.
int BlackRun(const QImage& shot, QPoint from, QPoint step)
{
    int run = 0;
    for (QPoint at = from; shot.rect().contains(at) && shot.pixel(at) == Black; at += step) ++run;
    return run;
}

// Where the outline is not `scale` device pixels thick, along each of its
// four sides; empty when it is even all round.
QString UnevenOutline(const QImage& shot, int scale)
{
    const int last = BoardSide * scale - 1;
    for (int along = scale; along < (BoardSide - 1) * scale; ++along) {
        const std::array<std::pair<const char*, int>, 4> sides = {{
            {"left", BlackRun(shot, {0, along}, {1, 0})},
            {"top", BlackRun(shot, {along, 0}, {0, 1})},
            {"right", BlackRun(shot, {last, along}, {-1, 0})},
            {"bottom", BlackRun(shot, {along, last}, {0, -1})},
        }};
        for (const auto& [side, thickness] : sides) {
            if (thickness != scale)
                return QStringLiteral("%1 side, device pixel %2 along it: %3 pixels thick")
                    .arg(QLatin1String(side))
                    .arg(along)
                    .arg(thickness);
        }
    }
    return {};
}

QString ScreenConfig(int dpi)
{
    return QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920, "height": 1200,)"
                          R"( "logicalDpi": %1, "logicalBaseDpi": 96}]})")
        .arg(dpi);
}

} // namespace

// The real game on desktops of a fractional scale: either the screen reports
// it (as X11 does through Xft.dpi, and Qt's offscreen platform through the
// DPI of its screen) or the session sets it (QT_SCREEN_SCALE_FACTORS,
// QT_SCALE_FACTOR). The game rounds it to a whole number, so the board stays
// pixel for pixel even: every sprite the same picture, the outline equally
// thick all round.
class TestFractionalScale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scaleSettingsRounded_data();
    void scaleSettingsRounded();
    void boardStaysEven_data();
    void boardStaysEven();
    void playersOwnPolicyWins_data();
    void playersOwnPolicyWins();
    void waylandTakesTheCompositorsScale_data();
    void waylandTakesTheCompositorsScale();
    void platformOnTheCommandLineDecides();
    void boardEvenAtAnExactScale_data();
    void boardEvenAtAnExactScale();

private:
    // Qt's offscreen platform with one screen of `dpi` dots per inch.
    QString ScreenAt(int dpi) const;

    QTemporaryDir FScreens;
};

QString TestFractionalScale::ScreenAt(int dpi) const
{
    return QStringLiteral("offscreen:configfile=%1/%2.json").arg(FScreens.path()).arg(dpi);
}

void TestFractionalScale::initTestCase()
{
    QVERIFY(FScreens.isValid());
    for (int dpi : {120, 144, 168}) {
        QFile config(FScreens.filePath(QStringLiteral("%1.json").arg(dpi)));
        QVERIFY(config.open(QIODevice::WriteOnly));
        QVERIFY(config.write(ScreenConfig(dpi).toUtf8()) > 0);
    }
}

void TestFractionalScale::scaleSettingsRounded_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QByteArray>("rounded");

    QTest::newRow("1.25 rounds down") << QByteArray("1.25") << QByteArray("1");
    QTest::newRow("a half rounds up") << QByteArray("1.5") << QByteArray("2");
    QTest::newRow("1.75 rounds up") << QByteArray("1.75") << QByteArray("2");
    QTest::newRow("2.5 rounds up") << QByteArray("2.5") << QByteArray("3");
    QTest::newRow("whole stays") << QByteArray("2") << QByteArray("2");
    QTest::newRow("never below 1") << QByteArray("0.4") << QByteArray("1");
    QTest::newRow("screens in order") << QByteArray("1.5;1.25") << QByteArray("2;1");
    QTest::newRow("screens by name") << QByteArray("eDP-1=1.75;HDMI-1=1") << QByteArray("eDP-1=2;HDMI-1=1");
    QTest::newRow("screen name holding =") << QByteArray("odd=name=1.5;eDP-1=1.25") << QByteArray("odd=name=2;eDP-1=1");
    QTest::newRow("no number stays") << QByteArray("large;eDP-1=") << QByteArray("large;eDP-1=");
}

void TestFractionalScale::scaleSettingsRounded()
{
    QFETCH(QByteArray, setting);
    QFETCH(QByteArray, rounded);

    QCOMPARE(zorvik::RoundedScaleFactors(setting), rounded);
}

void TestFractionalScale::boardStaysEven_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("scale");

    const QString platform = QStringLiteral("QT_QPA_PLATFORM");
    QTest::newRow("screen at 1.25 (120 dpi)") << platform << ScreenAt(120) << 1;
    QTest::newRow("screen at 1.5 (144 dpi)") << platform << ScreenAt(144) << 2;
    QTest::newRow("screen at 1.75 (168 dpi)") << platform << ScreenAt(168) << 2;
    const QString screens = QStringLiteral("QT_SCREEN_SCALE_FACTORS");
    QTest::newRow("session's screens at 1.25") << screens << QStringLiteral("1.25") << 1;
    QTest::newRow("session's screens at 1.5") << screens << QStringLiteral("1.5") << 2;
    QTest::newRow("session's screens at 1.75") << screens << QStringLiteral("1.75") << 2;
    QTest::newRow("QT_SCALE_FACTOR 1.5") << QStringLiteral("QT_SCALE_FACTOR") << QStringLiteral("1.5") << 2;
}

void TestFractionalScale::boardStaysEven()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(int, scale);

    QProcessEnvironment desktop;
    desktop.insert(variable, value);
    const TProbedWindow window = RunProbedGame(desktop);
    QVERIFY2(window.Failure.isEmpty(), qPrintable(window.Failure));
    QCOMPARE(window.Scale, qreal(scale));
    const QImage shot = window.Shot.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(557, 444) * scale);

    QCOMPARE(UnevenOutline(shot, scale), QString());

    // Every cell shows nothing or one of the sprites, each exactly as its
    // picture enlarged; as many robots as the robot counter says.
    const QSize sprite(9 * scale, 9 * scale);
    const QImage robot = RobotMap().scaled(sprite);
    const std::array<QImage, 4> pictures = {
        robot, JunkHeapMap().scaled(sprite), YouMap().scaled(sprite), ProbotMap().scaled(sprite)};
    QImage empty(sprite, QImage::Format_RGB32);
    empty.fill(White);
    int robots = 0;
    for (int row = 0; row < Cells; ++row) {
        for (int column = 0; column < Cells; ++column) {
            const QImage cell = shot.copy(QRect(QPoint(1 + 9 * column, 1 + 9 * row) * scale, sprite));
            robots += cell == robot;
            QVERIFY2(cell == empty || std::find(pictures.begin(), pictures.end(), cell) != pictures.end(),
                qPrintable(QStringLiteral("cell in column %1, row %2").arg(column).arg(row)));
        }
    }
    QVERIFY(robots > 0);
    QCOMPARE(QString::number(robots), window.Controls.value(QStringLiteral("EditRest")).Text);
}

void TestFractionalScale::playersOwnPolicyWins_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<qreal>("scale");

    const QString platform = QStringLiteral("QT_QPA_PLATFORM");
    QTest::newRow("screen at 1.5, passed through")
        << platform << ScreenAt(144) << QStringLiteral("PassThrough") << qreal(1.5);
    QTest::newRow("screen at 1.75, rounded down") << platform << ScreenAt(168) << QStringLiteral("Floor") << qreal(1);
    QTest::newRow("QT_SCALE_FACTOR 1.5, passed through")
        << QStringLiteral("QT_SCALE_FACTOR") << QStringLiteral("1.5") << QStringLiteral("PassThrough") << qreal(1.5);
}

// A player who names a rounding policy gets the scale it gives, even or not.
void TestFractionalScale::playersOwnPolicyWins()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, policy);
    QFETCH(qreal, scale);

    QProcessEnvironment desktop;
    desktop.insert(variable, value);
    desktop.insert(QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), policy);
    const TProbedWindow window = RunProbedGame(desktop);
    QVERIFY2(window.Failure.isEmpty(), qPrintable(window.Failure));
    QCOMPARE(window.Scale, scale);
}

void TestFractionalScale::waylandTakesTheCompositorsScale_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<bool>("passThrough");

    QTest::newRow("Wayland") << QByteArray("wayland") << true;
    QTest::newRow("Wayland with EGL") << QByteArray("wayland-egl") << true;
    QTest::newRow("X11") << QByteArray("xcb") << false;
    QTest::newRow("offscreen") << QByteArray("offscreen") << false;
    QTest::newRow("none starts") << QByteArray() << false;
}

// On Wayland the game leaves the compositor's scale to Qt as it is, which
// Qt then draws at; everywhere else it rounds.
void TestFractionalScale::waylandTakesTheCompositorsScale()
{
    QFETCH(QByteArray, platform);
    QFETCH(bool, passThrough);

    QCOMPARE(zorvik::GameRoundingPolicy(platform),
        passThrough ? Qt::HighDpiScaleFactorRoundingPolicy::PassThrough : Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

// The platform named on the command line decides, not the session's type:
// a game started with -platform in a Wayland session rounds the scale of
// the platform it runs on.
void TestFractionalScale::platformOnTheCommandLineDecides()
{
    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    desktop.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // A compositor's socket is there, as in a Wayland session.
    QFile socket(FScreens.filePath(QStringLiteral("wayland-0")));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    desktop.insert(QStringLiteral("WAYLAND_DISPLAY"), socket.fileName());
    const TProbedWindow window = RunProbedGame(desktop, {QStringLiteral("-platform"), ScreenAt(144)});
    QVERIFY2(window.Failure.isEmpty(), qPrintable(window.Failure));
    QCOMPARE(window.Scale, qreal(2));
}

void TestFractionalScale::boardEvenAtAnExactScale_data()
{
    QTest::addColumn<qreal>("scale");

    QTest::newRow("1.25") << qreal(1.25);
    QTest::newRow("1.5") << qreal(1.5);
    QTest::newRow("1.75") << qreal(1.75);
}

// At a scale the game does not round (a player's own policy, or Wayland's
// fractional scales) the board is drawn in whole device pixels: the outline
// as thick as the scale rounded on all four sides, every robot the same
// picture.
void TestFractionalScale::boardEvenAtAnExactScale()
{
    QFETCH(qreal, scale);

    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    desktop.insert(QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("PassThrough"));
    const TProbedWindow window = RunProbedGame(desktop);
    QVERIFY2(window.Failure.isEmpty(), qPrintable(window.Failure));
    QCOMPARE(window.Scale, scale);

    const boardlook::TBoardLook look = boardlook::LookAtBoard(window.Shot.convertToFormat(QImage::Format_RGB32),
        QRect(0, 0, qRound(BoardSide * scale), qRound(BoardSide * scale)));
    const int outline = qRound(scale);
    for (const boardlook::TBoardSide& side : {look.Left, look.Top, look.Right, look.Bottom}) {
        QVERIFY2(side.MinBlack == outline && side.MaxBlack == outline && side.Grey == 0, qPrintable(look.Summary()));
    }
    QCOMPARE(QString::number(look.Robots), window.Controls.value(QStringLiteral("EditRest")).Text);
    QVERIFY2(look.DistinctRobots == 1, qPrintable(look.Summary()));
}

QTEST_GUILESS_MAIN(TestFractionalScale)
#include "tst_fractionalscale.moc"
