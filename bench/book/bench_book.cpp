// The recipe book at the sizes a lifetime of recipes reaches, each against a baseline measured
// in the same run:
//  - opening the book on 10,000 recipes of about 5 KB in 100 categories (warm cache), until
//    everything is listed, against grep -rl --binary-files=text over the same tree for a word
//    no recipe holds (so grep reads every byte);
//  - one keystroke's answer (two words, accents folded) against a plain loop that tests the same
//    words over the same folded texts; and the whole keystroke in the window (search and list);
//  - the book's memory against the size of the recipes' text, and what is left of it once the
//    book has been opened and closed five times against 10 MB;
//  - opening on 100,000 recipes against the 10,000 case (linear: 10 times).

#include "book/BookWindow.h"
#include "book/LiveIndex.h"
#include "book/Query.h"
#include "recipe/RecipeFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kWords[] = {
    "crème",   "brûlée", "sugar",   "butter", "flour",   "onion", "garlic",  "simmer", "bake",
    "stir",    "gently", "until",   "golden", "water",   "salt",  "pepper",  "leek",   "potato",
    "Łódź",    "smør",   "coconut", "milk",   "lemon",   "thyme", "fraîche", "pâte",   "oven",
    "minutes", "serve",  "warm",    "cold",   "chicken", "beef",  "rice",    "beans",  "tomato"};

// Writes `count` recipes of about 5 KB in `categories` folders; returns the bytes written.
qint64 makeTree(const QString& root, int count, int categories)
{
    QRandomGenerator rng(42);
    qint64 bytes = 0;
    for (int c = 0; c < categories; ++c)
        ::mkdir(QFile::encodeName(root + QStringLiteral("/Category %1").arg(c)).constData(), 0755);
    const int nWords = int(sizeof kWords / sizeof *kWords);
    for (int i = 0; i < count; ++i) {
        QString ingredients, directions;
        while (ingredients.size() < 1500)
            ingredients += QString::fromUtf8(kWords[rng.bounded(nWords)]) + QStringLiteral("\r\n");
        while (directions.size() < 3400)
            directions += QString::fromUtf8(kWords[rng.bounded(nWords)]) + QLatin1Char(' ');
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromUtf8(kWords[rng.bounded(nWords)]))
                                 .arg(QString::fromUtf8(kWords[rng.bounded(nWords)]))
                                 .arg(i);
        const QByteArray file = recipe::recipeBytes({.date = QStringLiteral("1/2/2003"),
                                                     .name = name,
                                                     .ingredients = ingredients,
                                                     .directions = directions,
                                                     .from = QStringLiteral("Grand-mère")});
        const QString path =
            root + QStringLiteral("/Category %1/recipe %2.txt").arg(i % categories).arg(i);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, file.constData(), size_t(file.size())) != file.size())
            return -1;
        ::close(fd);
        bytes += file.size();
    }
    return bytes;
}

double grepSeconds(const QString& root)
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

qint64 rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Opens the book on `root` and waits until everything is listed; the seconds it took. The wait
// sleeps between events, as the program's own event loop does (processEvents with a time limit
// would spin instead, and take a core from the loading).
double openSeconds(const QString& root, std::unique_ptr<book::BookWindow>& window)
{
    QElapsedTimer clock;
    clock.start();
    window = std::make_unique<book::BookWindow>(root, [](const QString&) {});
    window->show();
    while (window->loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

// In a process of its own, so that nothing the benchmark made before is counted: the resident
// memory that opening the book on `root` adds, in KiB; then what is left of it after five
// openings and closings, as the main window makes and closes the book.
int memoryOnly(const QString& root)
{
    const qint64 before = rssKiB();
    std::unique_ptr<book::BookWindow> window;
    openSeconds(root, window);
    const qint64 open = rssKiB() - before;
    window.reset();
    for (int round = 1; round < 5; ++round) {
        openSeconds(root, window);
        window.reset();
    }
    QCoreApplication::processEvents();
    std::printf("%lld %lld\n", (long long)open, (long long)(rssKiB() - before));
    return 0;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return memoryOnly(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir small, large;
    const qint64 textBytes = makeTree(small.path(), 10000, 100);
    if (textBytes < 0 || makeTree(large.path(), 100000, 100) < 0) {
        std::fprintf(stderr, "bench_book: cannot write the recipes\n");
        return 1;
    }
    grepSeconds(small.path()); // warm the cache
    grepSeconds(large.path());

    // Opening, best of three; the memory of the last opening.
    std::unique_ptr<book::BookWindow> window;
    double open10k = 1e9, grep10k = 1e9;
    qint64 memory = 0, closed = 0;
    for (int round = 0; round < 3; ++round) {
        window.reset();
        open10k = std::min(open10k, openSeconds(small.path(), window));
        grep10k = std::min(grep10k, grepSeconds(small.path()));
    }
    const book::Index& index = window->live().index();
    if (index.size() != 10000) {
        std::fprintf(stderr, "bench_book: the book holds %d recipes, not 10,000\n", index.size());
        return 1;
    }
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory"), small.path()});
        child.waitForFinished(-1);
        const QList<QByteArray> kib = child.readAllStandardOutput().trimmed().split(' ');
        memory = kib.value(0).toLongLong();
        closed = kib.value(1).toLongLong();
    }
    std::printf("BENCH book: open 10,000 recipes vs grep -rl|%.4f|%.4f|%ld\n", open10k, grep10k,
                long(memory));
    std::printf("BENCH book: memory KiB vs text KiB|%lld|%lld|-\n", (long long)memory,
                (long long)(textBytes / 1024));
    std::printf("BENCH book: memory KiB after five openings and closings vs 10 MB|%lld|10240|-\n",
                (long long)closed);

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

    window.reset();
    double open100k = 1e9;
    for (int round = 0; round < 2; ++round) {
        window.reset();
        open100k = std::min(open100k, openSeconds(large.path(), window));
    }
    if (window->live().index().size() != 100000) {
        std::fprintf(stderr, "bench_book: the large book holds %d recipes\n",
                     window->live().index().size());
        return 1;
    }
    std::printf("BENCH book: open 100,000 recipes vs 10 x 10,000|%.4f|%.4f|-\n", open100k,
                10 * open10k);
    return 0;
}
