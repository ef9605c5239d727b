#pragma once
// What the crash tests share: a helper program run under strace, which can kill it (SIGKILL) or
// fail one of its system calls, and the system calls it made between two markers of its own
// (access() of a path that names them).

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// One system call: its name and which call of that name it is in its thread.
struct Call
{
    QString name;
    int nth;
};

struct StraceRun
{
    QString log;    // strace's output
    QString output; // what the helper printed
    bool killed = false;
};

// Where strace is, or, with no path, why a crash test cannot run here.
struct StraceTool
{
    QString path;
    QString whyNot;
};

inline StraceTool findStrace()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime makes system calls of its own that vary from run to run, so a call
    // cannot be named by its number; the normal build runs these tests.
    return {{},
            QStringLiteral("system calls are not numbered the same from run to run under "
                           "AddressSanitizer")};
#else
    const QString path = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (path.isEmpty())
        return {{}, QStringLiteral("strace is not installed (scripts/install-deps installs it)")};
    return {path, {}};
#endif
}

// Runs `program` with `arguments` under strace, which writes its log to `log` and applies each of
// `inject` (strace's -e inject=... settings).
inline StraceRun runUnderStrace(const QString& strace, const QString& log,
                                const QStringList& inject, const QString& program,
                                const QStringList& arguments)
{
    QFile::remove(log);
    QProcess p;
    QStringList args{"-f", "-qq", "-o", log};
    for (const QString& i : inject)
        args << "-e" << i;
    args << program << arguments;
    p.start(strace, args);
    p.waitForFinished(60000);
    StraceRun r;
    r.output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    QFile f(log);
    if (f.open(QIODevice::ReadOnly))
        r.log = QString::fromUtf8(f.readAll());
    r.killed = r.log.contains(QLatin1String("+++ killed by SIGKILL"));
    return r;
}

// The system calls between the markers `begin` and `end` (paths the helper passes to access()),
// and the first call at the end marker, each with its number among its thread's calls of that
// name.
inline QList<Call> callsBetween(const QString& log, const QString& begin, const QString& end)
{
    static const QRegularExpression line(QStringLiteral("^(\\d+) +([a-z_0-9]+)\\("));
    const QString beginMark = QLatin1Char('"') + begin + QLatin1Char('"');
    const QString endMark = QLatin1Char('"') + end + QLatin1Char('"');
    QHash<QString, int> seen;
    QList<Call> out;
    bool inside = false;
    for (const QString& l : log.split(QLatin1Char('\n'))) {
        const auto match = line.match(l);
        if (!match.hasMatch())
            continue; // a resumed call, a signal, an exit
        const QString name = match.captured(2);
        const int nth = ++seen[match.captured(1) + QLatin1Char(' ') + name];
        if (l.contains(beginMark)) {
            inside = true;
            continue;
        }
        if (l.contains(endMark)) {
            out.append({name, nth}); // the first call after the markers
            break;
        }
        if (inside)
            out.append({name, nth});
    }
    return out;
}

// The calls' names in order, as the tests check their order.
inline QStringList namesOf(const QList<Call>& calls)
{
    QStringList names;
    for (const Call& c : calls)
        names << c.name;
    return names;
}
