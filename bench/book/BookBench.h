#pragma once
// What the book's benchmarks share: the baselines (grep and rg over the same tree), the
// process's memory as the system counts it, and opening the book in its window until
// everything is listed.

#include "book/BookWindow.h"
#include "book/LiveIndex.h"
#include "collection/Collection.h"
#include "platform/QtDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace bench {

inline double grepSeconds(const QString& root)
{
    QElapsedTimer clock;
    clock.start();
    QProcess grep;
    grep.start(QStringLiteral("grep"),
               {QStringLiteral("-rl"), QStringLiteral("--binary-files=text"),
                QStringLiteral("zqxjvkwy"), root});
    grep.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e9;
}

// rg -l -i for that word; where rg is missing, grep -rli stands in (and says so).
inline double rgSeconds(const QString& root)
{
    QElapsedTimer clock;
    clock.start();
    QProcess rg;
    rg.start(QStringLiteral("rg"),
             {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("zqxjvkwy"), root});
    if (rg.waitForFinished(-1) && rg.exitStatus() == QProcess::NormalExit)
        return clock.nsecsElapsed() / 1e9;
    static bool told = false;
    if (!std::exchange(told, true))
        std::fprintf(stderr, "bench_book: rg did not run (scripts/install-deps installs it); "
                             "grep -rli stands in\n");
    clock.start();
    QProcess grep;
    grep.start(QStringLiteral("grep"),
               {QStringLiteral("-rli"), QStringLiteral("--binary-files=text"),
                QStringLiteral("zqxjvkwy"), root});
    grep.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e9;
}

// A field of /proc/self/status, in KiB.
inline qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

inline qint64 rssKiB()
{
    return statusKiB("VmRSS");
}

// Opens the book on `root` and waits until everything is listed; the seconds it took. The wait
// sleeps between events, as the program's own event loop does (processEvents with a time limit
// would spin instead, and take a core from the loading).
inline double openSeconds(const QString& root, std::unique_ptr<book::BookWindow>& window)
{
    QElapsedTimer clock;
    clock.start();
    static platform::QtDialogs dialogs;
    static collection::Collection files(dialogs);
    window = std::make_unique<book::BookWindow>(
        root, [](const QString&) {}, files);
    window->show();
    while (window->loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The index on disk is written after the loading, while the user reads the list.
    while (window->live().writing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return seconds;
}

struct Times
{
    double best = 1e9, worst = 0;
    void add(double t)
    {
        best = std::min(best, t);
        worst = std::max(worst, t);
    }
};

// The first opening (`fresh`: the index on disk removed before each) or an opening with the
// index present, three times each, beside the baseline; the book of the last left open.
inline std::pair<Times, Times> openings(const QString& root, const QString& cache, bool fresh,
                                        const std::function<double()>& baseline,
                                        std::unique_ptr<book::BookWindow>& window)
{
    Times ours, theirs;
    if (!fresh) {
        window.reset();
        openSeconds(root, window); // the index is written
    }
    for (int round = 0; round < 3; ++round) {
        window.reset();
        if (fresh)
            QDir(cache + QStringLiteral("/marjolet")).removeRecursively();
        ours.add(openSeconds(root, window));
        theirs.add(baseline());
    }
    return {ours, theirs};
}

inline void row(const char* scenario, const std::pair<Times, Times>& t, const char* extra = "-")
{
    std::printf("BENCH book: %s|%.4f|%.4f|%s\n", scenario, t.first.best, t.second.best, extra);
    std::fprintf(stderr, "book: %s: worst of three %.4f, baseline's %.4f\n", scenario,
                 t.first.worst, t.second.worst);
}

} // namespace bench
