// The recipe book at the sizes a lifetime of recipes reaches, each against a baseline measured
// in the same run (best of three; the worst goes to the error stream):
//  - the first opening, no index on disk yet, on 10,000 and 100,000 recipes of about 5 KB in 100
//    categories (warm cache), until everything is listed, against grep -rl --binary-files=text
//    over the same tree for a word no recipe holds (so grep reads every byte);
//  - an opening with the index present, against rg -l -i for that word;
//  - one keystroke's answer (two words, accents folded) against a plain loop that tests the same
//    words over the same folded texts; and the whole keystroke in the window (search and list);
//  - the book's memory against the size of the recipes' text, at 10,000 (resident) and at
//    100,000 with the index present (anonymous resident: the page cache is not the book's), and
//    the anonymous resident memory left once the book has been opened and closed five times,
//    against 10 MB (the pages of the libraries' code that the first opening brought in are
//    shared with every program using them, and the system drops them when it needs room);
//  - the index file against the text's size;
//  - the first opening on 100,000 recipes against the 10,000 case (linear: 10 times).

#include "../support/BookTree.h"
#include "BookBench.h"
#include "book/BookWindow.h"
#include "book/DiskIndex.h"
#include "book/LiveIndex.h"
#include "book/Query.h"
#include "collection/Collection.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace bench;

// In a process of its own, so that nothing the benchmark made before is counted: the resident
// and the anonymous resident memory that opening the book on `root` adds, in KiB; then what is
// left of each after five openings and closings, as the main window makes and closes the book.
int memoryOnly(const QString& root)
{
    const qint64 before = rssKiB(), anonBefore = statusKiB("RssAnon");
    std::unique_ptr<book::BookWindow> window;
    openSeconds(root, window);
    // The book at rest, as the user has it: what it posted when the loading ended is done.
    QCoreApplication::processEvents();
    const qint64 open = rssKiB() - before, anonOpen = statusKiB("RssAnon") - anonBefore;
    window.reset();
    for (int round = 1; round < 5; ++round) {
        openSeconds(root, window);
        window.reset();
    }
    QCoreApplication::processEvents();
    std::printf("%lld %lld %lld %lld\n", (long long)open, (long long)(rssKiB() - before),
                (long long)anonOpen, (long long)(statusKiB("RssAnon") - anonBefore));
    return 0;
}

// The memory of opening `root` in a process of its own: resident, resident after five, anonymous,
// anonymous after five.
std::vector<qint64> memoryOf(const QString& root)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), root});
    child.waitForFinished(-1);
    std::vector<qint64> out;
    for (const QByteArray& n : child.readAllStandardOutput().trimmed().split(' '))
        out.push_back(n.toLongLong());
    out.resize(4, -1);
    return out;
}

// For a profiler: opens the book on `root` (made of `count` recipes when it is not there yet)
// `times` times, each time until everything is listed and the index written, and prints how long
// each opening took.
int openOnly(const QString& root, int count, int times)
{
    if (!QFileInfo::exists(root + QStringLiteral("/Category 0")) &&
        (!QDir().mkpath(root) || bench::makeBookTree(root, count, 100) < 0))
        return 1;
    std::unique_ptr<book::BookWindow> window;
    for (int round = 0; round < times; ++round) {
        window.reset();
        const double seconds = openSeconds(root, window);
        std::printf("opening %d: %.3f s, %d read from files\n", round + 1, seconds,
                    window->live().readFromFiles());
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return memoryOnly(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && QByteArray(argv[1]) == "--open")
        return openOnly(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));

    QTemporaryDir small, large, cache;
    // The index on disk goes to the benchmark's own cache folder (inherited by the children).
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const qint64 textBytes = bench::makeBookTree(small.path(), 10000, 100);
    const qint64 largeBytes = bench::makeBookTree(large.path(), 100000, 100);
    if (textBytes < 0 || largeBytes < 0) {
        std::fprintf(stderr, "bench_book: cannot write the recipes\n");
        return 1;
    }
    grepSeconds(small.path()); // warm the cache
    grepSeconds(large.path());
    rgSeconds(small.path());

    std::unique_ptr<book::BookWindow> window;
    const auto first10k = openings(
        small.path(), cache.path(), true, [&] { return grepSeconds(small.path()); }, window);
    const std::vector<qint64> memory = memoryOf(small.path());
    row("first opening, 10,000 recipes, no index, vs grep -rl --binary-files=text", first10k,
        QByteArray::number(memory[0]).constData());
    const auto indexed10k = openings(
        small.path(), cache.path(), false, [&] { return rgSeconds(small.path()); }, window);
    row("opening 10,000 recipes, index present, vs rg -l -i", indexed10k);
    const book::Index& index = window->live().index();
    if (index.size() != 10000) {
        std::fprintf(stderr, "bench_book: the book holds %d recipes, not 10,000\n", index.size());
        return 1;
    }
    std::printf("BENCH book: memory KiB vs text KiB|%lld|%lld|-\n", (long long)memory[0],
                (long long)(textBytes / 1024));
    std::printf("BENCH book: anonymous memory KiB after five openings and closings at 10,000 vs "
                "10 MB|%lld|10240|-\n",
                (long long)memory[3]);
    std::fprintf(stderr,
                 "book: resident memory after five openings and closings at 10,000: %lld KiB\n",
                 (long long)memory[1]);
    const double open10k = first10k.first.best;

    // One keystroke: two words, accents folded.
    const QString typed = QStringLiteral("CREME lodz");
    const book::Query query = book::parseQuery(typed);
    double ours = 1e9, plain = 1e9;
    size_t oursFound = 0, plainFound = 0;
    QElapsedTimer clock;
    for (int round = 0; round < 20; ++round) {
        clock.start();
        const book::Query q = book::parseQuery(typed);
        oursFound = window->live().index().search(q).size();
        ours = std::min(ours, clock.nsecsElapsed() / 1e9);

        clock.start();
        plainFound = 0;
        for (int id = 0; id < 10000 * 2; ++id) {
            if (!index.has(id))
                continue;
            const std::string_view text = index.recipe(id).folded.text;
            bool all = true;
            for (const std::string& w : query.terms)
                all = all && text.find(w) != std::string::npos;
            plainFound += all;
        }
        plain = std::min(plain, clock.nsecsElapsed() / 1e9);
    }
    if (oursFound != plainFound) {
        std::fprintf(stderr, "bench_book: found %zu, the plain loop %zu\n", oursFound, plainFound);
        return 1;
    }
    std::printf("BENCH book: keystroke search vs plain loop|%.5f|%.5f|-\n", ours, plain);

    auto* field = window->findChild<QLineEdit*>(QStringLiteral("SearchField"));
    double whole = 1e9;
    for (int round = 0; round < 10; ++round) {
        field->setText(QStringLiteral("CREME lod"));
        QCoreApplication::processEvents();
        clock.start();
        field->setText(typed); // one more letter: a search and the list made anew
        QCoreApplication::processEvents();
        whole = std::min(whole, clock.nsecsElapsed() / 1e9);
    }
    std::printf("BENCH book: keystroke in the window vs 16 ms|%.5f|0.016|-\n", whole);

    const auto first100k = openings(
        large.path(), cache.path(), true, [&] { return grepSeconds(large.path()); }, window);
    row("first opening, 100,000 recipes, no index, vs grep -rl --binary-files=text", first100k);
    const auto indexed100k = openings(
        large.path(), cache.path(), false, [&] { return rgSeconds(large.path()); }, window);
    row("opening 100,000 recipes, index present, vs rg -l -i", indexed100k);
    if (window->live().index().size() != 100000) {
        std::fprintf(stderr, "bench_book: the large book holds %d recipes\n",
                     window->live().index().size());
        return 1;
    }
    std::printf("BENCH book: open 100,000 recipes vs 10 x 10,000|%.4f|%.4f|-\n",
                first100k.first.best, 10 * open10k);
    window.reset(); // while open, the book holds its index under another name
    const qint64 indexBytes = QFileInfo(book::DiskIndex::pathFor(large.path())).size();
    std::printf("BENCH book: index on disk KiB at 100,000 vs text KiB|%lld|%lld|-\n",
                (long long)(indexBytes / 1024), (long long)(largeBytes / 1024));
    const std::vector<qint64> large100k = memoryOf(large.path());
    std::printf("BENCH book: anonymous memory KiB of the open book at 100,000, index present, vs "
                "text KiB|%lld|%lld|-\n",
                (long long)large100k[2], (long long)(largeBytes / 1024));
    std::printf("BENCH book: anonymous memory KiB after five openings and closings at 100,000 vs "
                "10 MB|%lld|10240|-\n",
                (long long)large100k[3]);
    return 0;
}
