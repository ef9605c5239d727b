// The recipe book at 1,000,000 recipes of about 1 KB in 1,000 categories, generated in a
// temporary folder and removed at the end (about 5 GB of disk while it runs; left out, and said
// so, when the disk or the memory has no room for it):
//  - one keystroke in the window (the query searched and the list made anew) for each query of
//    a fixed list (a rare word, a common word, two words, a phrase, one letter, an accented
//    word), each round with other words of its kind, so that nothing found for an earlier
//    round answers it; the median and the worst round of each, and the median of the queries,
//    against 50 ms, with 16 ms (a frame) as the baseline;
//  - one look again at every folder with nothing changed, as the book looks at folders it cannot
//    follow every 5 seconds: its CPU time with the folders' stamps against each folder listed
//    whole (as every look did before);
//  - the first opening (no index on disk) against grep -rl, and an opening with the index
//    present against rg -l -i, over the same tree, best and worst of the rounds;
//  - the anonymous resident memory the open book adds (the page cache is not the book's), with
//    the index present and after a first opening, and the index on disk, each against the
//    text's size; the anonymous resident memory once the book has closed, against what it was
//    before the book opened (within 10 MB is the target).
// `bench_million [recipes [rounds]]` takes another size (say 100000, to try it quickly) and
// another number of openings (three unless told); `bench_million FOLDER [rounds]` opens a book
// made before (for a profiler; it is left as it is), or makes one in FOLDER first when FOLDER is
// empty (`bench_million FOLDER rounds recipes`: of that size; 1,000,000 unless told);
// MARJOLET_BENCH_SMALL=1 leaves it all out.

#include "../support/BookTree.h"
#include "BookBench.h"
#include "book/DiskIndex.h"
#include "book/Loader.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>
#include <sys/statvfs.h>

using namespace bench;

namespace {

constexpr int kCategories = 1000;
constexpr int kRecipeBytes = 1000;
constexpr int kRounds = 11;

// The kinds of query a user types, each with a word for every round (the book's words are
// bench::kBookWords; a recipe's number is a word only its own name holds).
struct Kind
{
    const char* what;
    std::vector<QString> typed;
};

std::vector<Kind> kinds(int recipes)
{
    std::vector<Kind> list = {
        {"a rare word", {}},
        {"a common word",
         {u"sugar"_qs, u"butter"_qs, u"flour"_qs, u"onion"_qs, u"garlic"_qs, u"simmer"_qs,
          u"golden"_qs, u"water"_qs, u"pepper"_qs, u"lemon"_qs, u"thyme"_qs}},
        {"two words",
         {u"bake rice"_qs, u"stir beef"_qs, u"gently milk"_qs, u"until leek"_qs, u"salt coconut"_qs,
          u"potato oven"_qs, u"minutes beans"_qs, u"serve tomato"_qs, u"warm chicken"_qs,
          u"cold sugar"_qs, u"golden butter"_qs}},
        {"a phrase",
         {u"\"chicken rice"_qs, u"\"beef beans"_qs, u"\"tomato warm"_qs, u"\"cold milk"_qs,
          u"\"lemon thyme"_qs, u"\"oven minutes"_qs, u"\"serve gently"_qs, u"\"stir until"_qs,
          u"\"water salt"_qs, u"\"pepper leek"_qs, u"\"potato coconut"_qs}},
        {"one letter",
         {u"e"_qs, u"a"_qs, u"o"_qs, u"i"_qs, u"n"_qs, u"r"_qs, u"s"_qs, u"t"_qs, u"l"_qs, u"u"_qs,
          u"m"_qs}},
        {"an accented word",
         {u"CRÈME"_qs, u"Brûlée"_qs, u"FRAÎCHE"_qs, u"PÂTE"_qs, u"ŁÓDŹ"_qs, u"SMØR"_qs,
          u"crème brûlée"_qs, u"fraîche pâte"_qs, u"łódź smør"_qs, u"BRÛLÉE CRÈME"_qs,
          u"Pâte Łódź"_qs}},
    };
    for (int round = 0; round < kRounds; ++round)
        list[0].typed.push_back(QString::number(recipes / (kRounds + 1) * (round + 1) + 7));
    return list;
}

// One keystroke in the window: `typed` put into the empty search field, the list made anew;
// in seconds, with how many recipes the list shows.
double keystroke(book::BookWindow& window, const QString& typed, int* found)
{
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("SearchField"));
    field->clear();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    field->setText(typed);
    QCoreApplication::processEvents();
    const double seconds = clock.nsecsElapsed() / 1e9;
    *found = int(window.live().index().search(book::parseQuery(typed)).size());
    return seconds;
}

void keystrokes(book::BookWindow& window, int recipes)
{
    std::vector<double> medians;
    for (const Kind& kind : kinds(recipes)) {
        std::vector<double> times;
        int found = 0;
        for (const QString& typed : kind.typed)
            times.push_back(keystroke(window, typed, &found));
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
        std::printf("BENCH book: keystroke in the window at %d, %s (%d found in the last), "
                    "median vs 16 ms|%.5f|0.016|-\n",
                    recipes, kind.what, found, times[times.size() / 2]);
        std::fprintf(stderr, "book: keystroke at %d, %s: worst round %.5f s\n", recipes, kind.what,
                     times.back());
    }
    std::sort(medians.begin(), medians.end());
    std::printf("BENCH book: keystroke in the window at %d, median of the queries vs 16 ms (target "
                "50 ms)|%.5f|0.016|-\n",
                recipes, medians[medians.size() / 2]);
}

double cpuSeconds()
{
    struct rusage use;
    ::getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// One look again at every folder of the book, as the book looks at the folders it cannot
// follow, with nothing changed: the CPU time it takes, the readers' and this thread's, in
// seconds. `byName`: the folders whose stamp is as at their last listing are not read again
// (the stamps come from the look before, in `stamps`); else each folder is listed whole.
double lookAgain(const QString& root, const book::Index& index, bool byName,
                 QHash<QByteArray, book::FileStamp>& stamps)
{
    std::vector<std::pair<QByteArray, std::shared_ptr<const book::KnownFiles>>> folders;
    for (int f = 1; f < index.folderCount(); ++f) {
        if (!index.folderAlive(f))
            continue;
        auto known = std::make_shared<book::KnownFiles>();
        index.forEachOf(f, [&](const book::Recipe& r) { known->insert(r.fileName, {r.stamp}); });
        folders.emplace_back(index.folder(f).fileName, std::move(known));
    }
    book::Loader loader(root, nullptr);
    int delivered = 0;
    QObject::connect(
        &loader, &book::Loader::found, &loader,
        [&](const book::Loader::BatchPtr& batch) {
            delivered += batch->jobs;
            for (const book::Found& f : batch->found) {
                if (const auto* listed = std::get_if<book::found::Listed>(&f.what))
                    stamps.insert(listed->folder, listed->folderStamp);
            }
        },
        Qt::QueuedConnection);
    const double before = cpuSeconds();
    for (const auto& [name, known] : folders)
        loader.loadFolder(name, known, true, byName ? stamps.value(name) : book::FileStamp());
    while (delivered < loader.queued())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return cpuSeconds() - before;
}

void looksAgain(const QString& root, const book::Index& index, int recipes, int rounds)
{
    QHash<QByteArray, book::FileStamp> stamps;
    Times byName, whole;
    for (int round = 0; round < rounds; ++round) {
        whole.add(lookAgain(root, index, false, stamps));
        byName.add(lookAgain(root, index, true, stamps));
    }
    row(("CPU seconds of one look again at every folder at " + QByteArray::number(recipes) +
         " (nothing changed), folders by their stamps vs each folder listed whole")
            .data(),
        {byName, whole});
}

// In a process of its own: the anonymous resident memory, in KiB, before the book on `root`
// opens, while it is open (at rest: what it posted when the loading ended is done) and once it
// has closed (as the main window closes it: deleted, then the event loop runs).
int memoryOnly(const QString& root)
{
    const qint64 before = statusKiB("RssAnon");
    std::unique_ptr<book::BookWindow> window;
    openSeconds(root, window);
    QCoreApplication::processEvents();
    const qint64 open = statusKiB("RssAnon");
    window.reset();
    QCoreApplication::processEvents();
    std::printf("%lld %lld %lld\n", (long long)before, (long long)open,
                (long long)statusKiB("RssAnon"));
    return 0;
}

struct Memory
{
    qint64 before = -1, open = -1, closed = -1;
};

Memory memoryOf(const QString& root)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), root});
    child.waitForFinished(-1);
    const QList<QByteArray> kib = child.readAllStandardOutput().trimmed().split(' ');
    if (kib.size() != 3)
        return {};
    return {kib[0].toLongLong(), kib[1].toLongLong(), kib[2].toLongLong()};
}

// Whether the folder's disk and the machine's memory have room for the book.
bool roomFor(const QString& folder, int recipes)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return false;
    // A file takes a block of 4 KB; the index and what the system keeps of each file, as much.
    const double need = double(recipes) * 6 * 1024;
    if (double(disk.f_bavail) * double(disk.f_frsize) < 2 * need ||
        double(disk.f_favail) < 2.0 * recipes)
        return false;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').first().toDouble() * 1024 > need;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return memoryOnly(QString::fromLocal8Bit(argv[2]));
    const QString made = argc > 1 && QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()
                             ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
                             : QString();
    int recipes = argc > 1 && made.isEmpty() ? std::max(atoi(argv[1]), kRounds * 12)
                  : argc > 3                 ? std::max(atoi(argv[3]), kRounds * 12)
                                             : 1000000;
    const int rounds = argc > 2 ? std::max(atoi(argv[2]), 1) : 3;
    if (qEnvironmentVariableIsSet("MARJOLET_BENCH_SMALL")) {
        std::fprintf(stderr, "bench_million: left out (MARJOLET_BENCH_SMALL)\n");
        return 0;
    }
    QTemporaryDir generated, cache;
    const QString root = made.isEmpty() ? generated.path() : made;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    qint64 textBytes = 0;
    // A folder of one's own that is empty is made into the book, and kept.
    const bool make = made.isEmpty() || QDir(made).isEmpty();
    if (make) {
        if (!roomFor(root, recipes)) {
            std::fprintf(stderr, "bench_million: too little disk or memory for %d recipes in %s\n",
                         recipes, qPrintable(root));
            return 0;
        }
        QElapsedTimer clock;
        clock.start();
        textBytes = makeBookTree(root, recipes, kCategories, kRecipeBytes);
        if (textBytes < 0) {
            std::fprintf(stderr, "bench_million: cannot write the recipes: %s\n", strerror(errno));
            return 1;
        }
        std::fprintf(stderr, "bench_million: %d recipes (%lld KiB) written in %.1f s\n", recipes,
                     (long long)(textBytes / 1024), clock.nsecsElapsed() / 1e9);
    }
    grepSeconds(root); // warm the cache

    std::unique_ptr<book::BookWindow> window;
    const auto first = [&] {
        Times ours, theirs;
        for (int round = 0; round < rounds; ++round) {
            window.reset();
            QDir(cache.path() + QStringLiteral("/marjolet")).removeRecursively();
            ours.add(openSeconds(root, window));
            theirs.add(grepSeconds(root));
        }
        return std::pair(ours, theirs);
    }();
    const auto second = [&] {
        Times ours, theirs;
        for (int round = 0; round < rounds; ++round) {
            window.reset();
            ours.add(openSeconds(root, window));
            theirs.add(rgSeconds(root));
        }
        return std::pair(ours, theirs);
    }();
    if (!make) {
        recipes = window->live().index().size();
        for (const int id : window->live().index().inNameOrder())
            textBytes += qint64(
                QFileInfo(window->live().index().pathOf(window->live().index().recipe(id))).size());
    }
    if (window->live().index().size() != recipes) {
        std::fprintf(stderr, "bench_million: the book holds %d recipes, not %d\n",
                     window->live().index().size(), recipes);
        return 1;
    }
    const QByteArray size = QByteArray::number(recipes);
    row(("first opening, " + size + " recipes in 1,000 categories, no index, vs grep -rl").data(),
        first);
    row(("opening " + size + " recipes in 1,000 categories, index present, vs rg -l -i").data(),
        second);
    keystrokes(*window, recipes);
    looksAgain(root, window->live().index(), recipes, rounds);
    window.reset(); // while open, the book holds its index under another name
    const qint64 indexBytes = QFileInfo(book::DiskIndex::pathFor(root)).size();
    std::printf("BENCH book: index on disk KiB at %d vs text KiB|%lld|%lld|-\n", recipes,
                (long long)(indexBytes / 1024), (long long)(textBytes / 1024));
    // Each in a process of its own: the index present, then a first opening (the index removed
    // before it), which holds and frees the most.
    const Memory kept = memoryOf(root);
    QDir(cache.path() + QStringLiteral("/marjolet")).removeRecursively();
    const Memory fresh = memoryOf(root);
    std::printf("BENCH book: anonymous memory KiB of the open book at %d, index present, vs text "
                "KiB|%lld|%lld|-\n",
                recipes, (long long)(kept.open - kept.before), (long long)(textBytes / 1024));
    std::printf("BENCH book: anonymous memory KiB of the open book at %d after a first opening "
                "(index written), vs text KiB|%lld|%lld|-\n",
                recipes, (long long)(fresh.open - fresh.before), (long long)(textBytes / 1024));
    std::printf("BENCH book: anonymous memory KiB after closing the book at %d (a first opening) "
                "vs before opening (target: within 10 MB)|%lld|%lld|-\n",
                recipes, (long long)fresh.closed, (long long)fresh.before);
    std::fprintf(stderr,
                 "book: anonymous memory after closing the book at %d, index present: "
                 "%lld KiB, %lld before\n",
                 recipes, (long long)kept.closed, (long long)kept.before);
    return 0;
}
