/*
 * Checks the desktop entry and the metainfo in the source tree before they are installed. Two
 * tests pass the files to external validators and skip where those tools are absent; the other two
 * read single fields and compare them with DesktopId(), fixed strings and the project version.
 * Each test reads its file afresh, so they share no state. They do all rely on the id checked in
 * initTestCase(), because both file names are built from it.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

#include "releasetesting.h"

using namespace zorvik::release;

namespace {

// The suffix brings its own dot, so ".metainfo.xml" gives the id followed by ".metainfo.xml"
// inside the desktop directory.
QString DesktopFile(const QString& suffix)
{
    return QDir(QStringLiteral(ZORVIK_DESKTOP_DIR)).filePath(DesktopId() + suffix);
}

// Text of every element of the metainfo by its path ("component/id"), first
// occurrence without a language only, and the attributes of those elements.
struct TMetainfo {
    // Holds the same keys as Attributes, as both are filled together; an empty value means no text
    // has been seen yet.
    QHash<QString, QString> Text;
    QHash<QString, QXmlStreamAttributes> Attributes;
    // Empty after a complete read. Otherwise it holds the open or parse error, and the tables may
    // be empty or partial.
    QString Error;
};

TMetainfo ReadMetainfo(const QString& path)
{
    TMetainfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        info.Error = file.errorString();
        return info;
    }
    QXmlStreamReader xml(&file);
    QStringList stack;
    // atEnd() also turns true after a parse error, so malformed XML ends the loop and is reported
    // below it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
            const QString key = stack.join(u'/');
            const bool localised = xml.attributes().hasAttribute(QStringLiteral("xml:lang"));
            // The first untranslated element claims its path. Of several releases only the first
            // keeps its attributes, which is what the version check relies on.
            if (!localised && !info.Attributes.contains(key)) {
                info.Attributes.insert(key, xml.attributes());
                info.Text.insert(key, QString());
            }
        } else if (xml.isCharacters() && !stack.isEmpty()) {
            const QString key = stack.join(u'/');
            // A path that was never claimed is skipped, so a translation standing first leaves no
            // text. Whitespace between child elements trims to nothing and keeps the value open
            // for later text.
            if (info.Text.contains(key) && info.Text.value(key).isEmpty())
                info.Text[key] = xml.text().toString().trimmed();
        } else if (xml.isEndElement()) {
            stack.removeLast();
        }
    }
    if (xml.hasError()) info.Error = xml.errorString();
    return info;
}

} // namespace

// The desktop entry and the AppStream metainfo as the desktop and the
// software centres read them.
class TestDesktopFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopEntryValidates();
    void metainfoValidates();
    void desktopEntryNamesTheGame();
    void metainfoDescribesThisRelease();
};

void TestDesktopFiles::initTestCase()
{
    // A failure here makes Qt Test skip every test function, so none of them runs with a file name
    // that lacks its id.
    QVERIFY2(!DesktopId().isEmpty(), "desktop/ must hold exactly one desktop entry");
    QVERIFY(QFile::exists(DesktopFile(QStringLiteral(".metainfo.xml"))));
}

void TestDesktopFiles::desktopEntryValidates()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
    const TRun run = Run(validator, {DesktopFile(QStringLiteral(".desktop"))});
    QVERIFY(run.Started);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Output));
    // Hints and warnings leave the exit code alone; a clean entry has none.
    QVERIFY2(run.Output.trimmed().isEmpty(), qPrintable(run.Output));
}

void TestDesktopFiles::metainfoValidates()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (validator.isEmpty()) QSKIP("appstreamcli is not installed (appstream)");
    // Without --no-net the result would depend on the network and on remote servers.
    const TRun run = Run(validator,
        {QStringLiteral("validate"), QStringLiteral("--no-net"), DesktopFile(QStringLiteral(".metainfo.xml"))});
    QVERIFY(run.Started);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Output));
}

void TestDesktopFiles::desktopEntryNamesTheGame()
{
    const QHash<QString, QString> entry = DesktopEntry(DesktopFile(QStringLiteral(".desktop")));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Zorvik 2"));
    QCOMPARE(entry.value(QStringLiteral("Name[ja]")), QStringLiteral("Zorvik 2"));
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("zorvik"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), DesktopId());
    // Splitting first makes "Game" match a whole category and not part of a longer name.
    QVERIFY(entry.value(QStringLiteral("Categories")).split(u';').contains(QStringLiteral("Game")));
    for (const QString& key : {QStringLiteral("GenericName"), QStringLiteral("Comment")}) {
        const QString english = entry.value(key);
        const QString japanese = entry.value(key + QStringLiteral("[ja]"));
        QVERIFY2(!english.isEmpty(), qPrintable(key));
        QVERIFY2(!japanese.isEmpty(), qPrintable(key));
        // Translated, not copied: Japanese text is written in kana and kanji.
        QVERIFY2(std::any_of(japanese.cbegin(), japanese.cend(), [](QChar c) { return c.unicode() >= 0x3040; }),
            qPrintable(japanese));
    }
}

void TestDesktopFiles::metainfoDescribesThisRelease()
{
    const TMetainfo info = ReadMetainfo(DesktopFile(QStringLiteral(".metainfo.xml")));
    // Comes first so that an unreadable file is reported as such and not as a wrong id.
    QVERIFY2(info.Error.isEmpty(), qPrintable(info.Error));
    QCOMPARE(info.Text.value(QStringLiteral("component/id")), DesktopId());
    QCOMPARE(info.Text.value(QStringLiteral("component/launchable")), DesktopId() + QStringLiteral(".desktop"));
    QCOMPARE(info.Text.value(QStringLiteral("component/provides/binary")), QStringLiteral("zorvik"));
    QCOMPARE(info.Text.value(QStringLiteral("component/metadata_license")), QStringLiteral("CC0-1.0"));
    QCOMPARE(info.Text.value(QStringLiteral("component/project_license")), QStringLiteral("MIT"));
    // The screenshot is the one this repository keeps, as its public home serves it.
    const QString screenshot = QStringLiteral("docs/screenshot.png");
    QVERIFY(info.Text.value(QStringLiteral("component/screenshots/screenshot/image"))
                .endsWith(QStringLiteral("/main/") + screenshot));
    QVERIFY(QFile::exists(QDir(QStringLiteral(ZORVIK_DESKTOP_DIR "/..")).filePath(screenshot)));
    // Only the presence of the element counts, since a rating may have no content.
    QVERIFY(info.Attributes.contains(QStringLiteral("component/content_rating")));
    // The newest release comes first and is the version being built.
    QCOMPARE(
        info.Attributes.value(QStringLiteral("component/releases/release")).value(QStringLiteral("version")).toString(),
        QStringLiteral(ZORVIK_PROJECT_VERSION));
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
