#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include "releasetesting.h"

using namespace zorvik::release;

namespace {

QString Source(const QString& path)
{
    return QDir(QStringLiteral(ZORVIK_SOURCE_DIR)).filePath(path);
}

QStringList Lines(const QString& path)
{
    QFile file(Source(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The fields of the first paragraph of a Debian control file that begins
// with the field `key`; continuation lines are joined with newlines, without
// their leading space.
QHash<QString, QString> Paragraph(const QString& path, const QString& key)
{
    QHash<QString, QString> fields;
    QString first, last;
    for (const QString& line : Lines(path)) {
        if (line.trimmed().isEmpty()) {
            if (first == key) return fields;
            fields.clear();
            first.clear();
            last.clear();
        } else if (line.startsWith(u' ') && !last.isEmpty()) {
            fields[last] += u'\n' + line.mid(1);
        } else {
            const qsizetype colon = line.indexOf(u':');
            last = line.left(colon);
            if (first.isEmpty()) first = last;
            fields.insert(last, line.mid(colon + 1).trimmed());
        }
    }
    return first == key ? fields : QHash<QString, QString>();
}

// The first (newest) release of the metainfo and its homepage.
struct TMetainfoRelease {
    QString Version;
    QString Date;
    QString Homepage;
};

TMetainfoRelease ReadMetainfo()
{
    TMetainfoRelease info;
    QFile file(QDir(QStringLiteral(ZORVIK_DESKTOP_DIR)).filePath(DesktopId() + QStringLiteral(".metainfo.xml")));
    if (!file.open(QIODevice::ReadOnly)) return info;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("release") && info.Version.isEmpty()) {
            info.Version = attributes.value(QStringLiteral("version")).toString();
            info.Date = attributes.value(QStringLiteral("date")).toString();
        } else if (xml.name() == QLatin1String("url")
            && attributes.value(QStringLiteral("type")) == QLatin1String("homepage")) {
            info.Homepage = xml.readElementText();
        }
    }
    return info;
}

} // namespace

// The Debian packaging beside the rest of the release: one version number,
// the one CMake's project() gives, and one home, the metainfo's.
class TestPackageFiles : public QObject {
    Q_OBJECT

private slots:
    void changelogIsThisRelease();
    void controlNamesTheHome();
    void copyrightIsTheLicence();
};

// A version bump changes CMakeLists.txt, the metainfo's <release> and the
// newest entry of debian/changelog together, on the same day.
void TestPackageFiles::changelogIsThisRelease()
{
    const QStringList lines = Lines(QStringLiteral("debian/changelog"));
    QVERIFY(!lines.isEmpty());
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("^zorvik \\(([^)]+)\\) ([a-z-]+); urgency=[a-z]+$")).match(lines.first());
    QVERIFY2(head.hasMatch(), qPrintable(lines.first()));
    QCOMPARE(head.captured(1), QStringLiteral(ZORVIK_PROJECT_VERSION));

    // The entry ends with its first trailer line; indexOf wants a whole-line match.
    const qsizetype end = lines.indexOf(QRegularExpression(QStringLiteral(" -- .*")));
    QVERIFY(end > 0);
    const QRegularExpressionMatch trailer =
        QRegularExpression(QStringLiteral("^ -- .+ <[^>]+>  (.+)$")).match(lines.at(end));
    QVERIFY2(trailer.hasMatch(), qPrintable(lines.at(end)));
    const QDateTime when = QDateTime::fromString(trailer.captured(1), Qt::RFC2822Date);
    QVERIFY2(when.isValid(), qPrintable(trailer.captured(1)));

    const TMetainfoRelease release = ReadMetainfo();
    QCOMPARE(release.Version, QStringLiteral(ZORVIK_PROJECT_VERSION));
    QCOMPARE(when.date().toString(Qt::ISODate), release.Date);
}

void TestPackageFiles::controlNamesTheHome()
{
    const QHash<QString, QString> source = Paragraph(QStringLiteral("debian/control"), QStringLiteral("Source"));
    const QString home = ReadMetainfo().Homepage;
    QVERIFY(!home.isEmpty());
    QCOMPARE(source.value(QStringLiteral("Homepage")), home);
    QCOMPARE(source.value(QStringLiteral("Vcs-Browser")), home);
    QCOMPARE(source.value(QStringLiteral("Vcs-Git")), home + QStringLiteral(".git"));
    QCOMPARE(
        Paragraph(QStringLiteral("debian/copyright"), QStringLiteral("Format")).value(QStringLiteral("Source")), home);
}

// debian/copyright says what LICENSE says: the same holders and year, and
// the licence text word for word.
void TestPackageFiles::copyrightIsTheLicence()
{
    const QStringList licence = Lines(QStringLiteral("LICENSE"));
    QVERIFY(licence.size() > 3);
    QCOMPARE(licence.at(0), QStringLiteral("MIT License"));
    const QRegularExpressionMatch holder =
        QRegularExpression(QStringLiteral("^Copyright \\(c\\) (.+)$")).match(licence.at(2));
    QVERIFY2(holder.hasMatch(), qPrintable(licence.at(2)));

    const QHash<QString, QString> files = Paragraph(QStringLiteral("debian/copyright"), QStringLiteral("Files"));
    QCOMPARE(files.value(QStringLiteral("Files")), QStringLiteral("*"));
    QCOMPARE(files.value(QStringLiteral("Copyright")), holder.captured(1));
    const QString name = files.value(QStringLiteral("License"));
    // Debian's name for the MIT licence.
    QCOMPARE(name, QStringLiteral("Expat"));

    QStringList text = Paragraph(QStringLiteral("debian/copyright"), QStringLiteral("License"))
                           .value(QStringLiteral("License"))
                           .split(u'\n');
    QCOMPARE(text.takeFirst(), name);
    for (QString& line : text) {
        if (line == QStringLiteral(".")) line.clear();
    }
    QStringList body = licence.mid(4);
    while (!body.isEmpty() && body.last().isEmpty()) body.removeLast();
    QCOMPARE(text, body);
}

QTEST_GUILESS_MAIN(TestPackageFiles)
#include "tst_packagefiles.moc"
