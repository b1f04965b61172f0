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
#include <array>
#include <memory>

using namespace zorvik::release;

namespace {

std::array<int, 4> Channels(QRgb p)
{
    return {qAlpha(p), qRed(p), qGreen(p), qBlue(p)};
}

} // namespace

// `cmake --install` of this build into an empty prefix, as a packager or a
// player installing from source does it.
class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void executable();
    void desktopFiles();
    void icon_data();
    void icon();
    void treeValidates();

private:
    QString Installed(const QString& path) const { return QDir(m_prefix->path()).filePath(path); }

    std::unique_ptr<QTemporaryDir> m_prefix;
    QString m_id;
};

void TestInstall::initTestCase()
{
    m_id = DesktopId();
    QVERIFY(!m_id.isEmpty());
    // A prefix off PATH, as ~/.local is for many players, and with a blank
    // and a $ in its path, which the desktop entry has to quote.
    m_prefix = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zorvik prefix $HOME-XXXXXX"));
    QVERIFY(m_prefix->isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    const TRun run = Run(QStringLiteral(ZORVIK_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(ZORVIK_BUILD_DIR), QStringLiteral("--prefix"), m_prefix->path()},
        env);
    QVERIFY(run.Started);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Output));
}

void TestInstall::executable()
{
    const QFileInfo game(Installed(QStringLiteral(ZORVIK_INSTALL_BINDIR "/zorvik")));
    QVERIFY(game.isFile());
    QVERIFY(game.isExecutable());
}

void TestInstall::desktopFiles()
{
    const QString source = QStringLiteral(ZORVIK_DESKTOP_DIR);
    const QStringList files{QStringLiteral("applications/%1.desktop").arg(m_id),
        QStringLiteral("metainfo/%1.metainfo.xml").arg(m_id), QStringLiteral("man/man6/zorvik.6")};
    const QString entryPath = Installed(QStringLiteral("share/applications/%1.desktop").arg(m_id));
    for (const QString& file : files) {
        QFile installed(Installed(QStringLiteral("share/") + file));
        QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
        QFile original(QDir(source).filePath(QFileInfo(file).fileName()));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray expected = original.readAll();
        if (installed.fileName() == entryPath) {
            // The entry as written, but for the program it starts.
            QByteArray got = installed.readAll();
            const QRegularExpression exec(QStringLiteral("\nExec=[^\n]*"));
            QCOMPARE(QString::fromUtf8(got).replace(exec, QStringLiteral("\nExec=")),
                QString::fromUtf8(expected).replace(exec, QStringLiteral("\nExec=")));
            continue;
        }
        QCOMPARE(installed.readAll(), expected);
    }
    // A prefix whose bin/ is not on PATH: the entry names the game by its full
    // path, or the desktop would not find it and show it as an unknown app.
    const QString exec = DesktopEntry(entryPath).value(QStringLiteral("Exec"));
    const QString program = ExecProgram(exec);
    QVERIFY2(QDir::isAbsolutePath(program), qPrintable(exec));
    QCOMPARE(QFileInfo(program).canonicalFilePath(),
        QFileInfo(Installed(QStringLiteral(ZORVIK_INSTALL_BINDIR "/zorvik"))).canonicalFilePath());
    QVERIFY(QFileInfo(program).isExecutable());

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
    const TRun run = Run(validator, {entryPath});
    QVERIFY(run.Started);
    QVERIFY2(run.ExitCode == 0 && run.Output.isEmpty(), qPrintable(exec + u'\n' + run.Output));
}

void TestInstall::icon_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256}) QTest::addRow("%dx%d", size, size) << size;
}

// Every icon pixel is an average of the picture pixels under it, and a pixel
// that lies wholly on one colour of the picture has exactly that colour: no
// blur beyond one pixel, no stray colour. At the picture's own size and at
// whole multiples of it this means an exact copy, pixel for pixel.
void TestInstall::icon()
{
    QFETCH(int, size);
    const QImage picture =
        QImage(QStringLiteral(ZORVIK_ICON_PICTURE)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!picture.isNull());
    const QString path = Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(m_id));
    const QImage loaded(path);
    QVERIFY2(!loaded.isNull(), qPrintable(path));
    QCOMPARE(loaded.size(), QSize(size, size));
    const QImage icon = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const int n = picture.width();
    int exact = 0;
    for (int y = 0; y < size; ++y) {
        const int top = y * n / size, bottom = ((y + 1) * n - 1) / size;
        for (int x = 0; x < size; ++x) {
            const int left = x * n / size, right = ((x + 1) * n - 1) / size;
            const QRgb first = picture.pixel(left, top);
            bool single = true;
            std::array<int, 4> lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
            for (int sy = top; sy <= bottom; ++sy) {
                for (int sx = left; sx <= right; ++sx) {
                    const QRgb p = picture.pixel(sx, sy);
                    single = single && p == first;
                    const std::array<int, 4> c = Channels(p);
                    for (int i = 0; i < 4; ++i) {
                        lo[i] = std::min(lo[i], c[i]);
                        hi[i] = std::max(hi[i], c[i]);
                    }
                }
            }
            const QRgb got = icon.pixel(x, y);
            const QString where = QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(got, 8, 16, QChar(u'0'));
            if (single) {
                QVERIFY2(got == first, qPrintable(where + QStringLiteral(", not %1").arg(first, 8, 16, QChar(u'0'))));
                ++exact;
            }
            const std::array<int, 4> c = Channels(got);
            for (int i = 0; i < 4; ++i)
                QVERIFY2(c[i] >= lo[i] && c[i] <= hi[i], qPrintable(where + QStringLiteral(", a colour not under it")));
        }
    }
    if (size % n == 0) QCOMPARE(exact, size * size);
}

void TestInstall::treeValidates()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (validator.isEmpty()) QSKIP("appstreamcli is not installed (appstream)");
    // Checks the metainfo against what the prefix holds, its desktop entry
    // above all; the icons are checked above.
    const TRun run = Run(validator, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_prefix->path()});
    QVERIFY(run.Started);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Output));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
