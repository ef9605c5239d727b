// The book's conflict pairs on a large book: pairing every conflict copy with its recipe and
// folding the copies into their recipes' rows, as the window does whenever the book changes,
// against the search for every recipe that the same refresh makes the list from (best of
// three; the worst goes to the error stream). 50,000 recipes in 50 categories, 1,000 of them
// conflict copies (half Syncthing's names, half Nextcloud's).

#include "book/ConflictTable.h"
#include "book/LiveIndex.h"
#include "book/Query.h"
#include "recipe/RecipeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRecipes = 50000;
constexpr int kCategories = 50;
constexpr int kEvery = 50; // one recipe in so many has a conflict copy

void write(const QString& path, const QString& name)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(recipe::recipeBytes({.name = name, .directions = QStringLiteral("Stir gently.")}));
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

template <typename F> double seconds(F&& f)
{
    QElapsedTimer clock;
    clock.start();
    f();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    int copies = 0;
    for (int c = 0; c < kCategories; ++c)
        QDir(root.path()).mkdir(QStringLiteral("Category %1").arg(c));
    for (int i = 0; i < kRecipes - kRecipes / kEvery; ++i) {
        const QString folder = root.path() + QStringLiteral("/Category %1/").arg(i % kCategories);
        const QString name = QStringLiteral("Recipe %1").arg(i);
        write(folder + name + QStringLiteral(".txt"), name);
        if (i % (kEvery - 1) == 0 && copies < kRecipes / kEvery) {
            write(folder + name +
                      (copies % 2 ? QStringLiteral(".sync-conflict-20261225-101500-ABCDEF2.txt")
                                  : QStringLiteral(" (conflicted copy 2026-12-25 101500).txt")),
                  name);
            ++copies;
        }
    }

    book::LiveIndex live(root.path());
    while (live.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const book::Query all = book::parseQuery(QString());

    Times ours, theirs;
    book::ConflictTable table;
    size_t rows = 0;
    for (int round = 0; round < 3; ++round) {
        ours.add(seconds([&] {
            table.rebuild(live.index());
            rows = table.fold(live.index().search(all)).size();
        }));
        theirs.add(seconds([&] { live.index().search(all); }));
    }
    Times rebuild, fold;
    for (int round = 0; round < 3; ++round) {
        rebuild.add(seconds([&] { table.rebuild(live.index()); }));
        const std::vector<int> ids = live.index().search(all);
        fold.add(seconds([&] { rows = table.fold(ids).size(); }));
    }
    std::fprintf(stderr,
                 "book: conflict pairs: rebuild best %.4f worst %.4f, fold best %.4f worst %.4f\n",
                 rebuild.best, rebuild.worst, fold.best, fold.worst);
    if (table.count() != copies || int(rows) != live.index().size() - copies) {
        std::fprintf(stderr, "conflicts: %d paired of %d, %zu rows of %d recipes\n", table.count(),
                     copies, rows, live.index().size());
        return 1;
    }
    std::printf("BENCH book: conflict pairs and rows, %d recipes|%.4f|%.4f|-\n",
                live.index().size(), ours.best, theirs.best);
    std::fprintf(stderr, "book: conflict pairs: worst of three %.4f, the search's %.4f\n",
                 ours.worst, theirs.worst);
    return 0;
}
