#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace zorvik::release {

// The desktop id is whatever the one desktop entry of the project is named;
// every other desktop file and the icons must follow it.
inline QString DesktopId()
{
    const QStringList entries =
        QDir(QStringLiteral(ZORVIK_DESKTOP_DIR)).entryList({QStringLiteral("*.desktop")}, QDir::Files);
    if (entries.size() != 1) return {};
    QString id = entries.first();
    id.chop(int(qstrlen(".desktop")));
    return id;
}

struct TRun {
    bool Started = false;
    int ExitCode = -1;
    QString Output;
};

inline TRun Run(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    TRun run;
    run.Started = process.waitForStarted();
    if (!run.Started) return run;
    process.waitForFinished(-1);
    run.Output = QString::fromUtf8(process.readAll());
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Puts the last `lines` lines of a failed step's output on the test's
// standard error, whole: a failure message of Qt Test is cut at about a
// thousand characters, which hides the error at the end of a long build.
inline void ShowTail(const QString& step, const QString& output, int lines = 60)
{
    QStringList all = output.split(u'\n');
    if (!all.isEmpty() && all.last().isEmpty()) all.removeLast();
    const QStringList tail = all.mid(std::max<qsizetype>(0, all.size() - lines));
    const QString text = QStringLiteral("--- the last %1 lines of %2:\n%3\n--- end of %2\n")
                             .arg(tail.size())
                             .arg(step, tail.join(u'\n'));
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The keys of the [Desktop Entry] group, localised ones with their suffix
// ("Name[ja]"), values as written.
inline QHash<QString, QString> DesktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inEntry && eq > 0) keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

// The program an Exec value starts, read as the desktop-entry rules say: the
// string's own escapes (\\ for a backslash) first, then the first argument,
// which may be quoted ("…", inside which \ escapes " ` $ and \), with %%
// for a literal %. Empty when the value cannot be read.
inline QString ExecProgram(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            text += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        } else {
            text += value[i];
        }
    }
    QString program;
    qsizetype i = 0;
    if (text.startsWith(u'"')) {
        for (i = 1; i < text.size() && text[i] != u'"'; ++i) {
            if (text[i] == u'\\') {
                if (++i == text.size()) return {};
                if (!QStringLiteral("\"`$\\").contains(text[i])) return {};
            }
            program += text[i];
        }
        if (i == text.size()) return {};
    } else {
        for (; i < text.size() && text[i] != u' '; ++i) program += text[i];
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace zorvik::release
