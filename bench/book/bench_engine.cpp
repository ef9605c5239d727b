// The book's search engine at the sizes large collections reach, each against its target in the
// same run: one keystroke's answer (the query searched and its recipes put in name order) at
// 100,000 recipes of about 5 KB of English-like text, for a fixed list of queries, the median
// and the worst of its rounds against 16 ms and 33 ms; the same queries typed one letter after
// the one before (the engine narrows from the previous answer); a plain memmem loop over the
// same texts for the common word, as the book searched before; the engine's memory against the
// text's size; and, when the machine has the memory, 1,000,000 recipes of 1 KB against 50 ms.

#include "book/Query.h"
#include "book/engine/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>

using book::engine::Engine;

namespace {

// English-like text: a vocabulary of made-up words drawn by Zipf's law (the word of rank r
// about 1/r as often as the first), with a few real words and accented ones among them.
class Words
{
public:
    explicit Words(QRandomGenerator& rng)
    {
        const char* const fixed[] = {"the",   "and",     "of",     "to",    "a",
                                     "with",  "chicken", "garlic", "sauce", "butter",
                                     "crème", "fraîche", "Łódź",   "pâte",  "smørrebrød"};
        for (const char* w : fixed)
            words_.push_back(QString::fromUtf8(w));
        const char* const syllables[] = {"ka", "ro", "mi",  "ten", "sa",  "lo",  "ver", "qui",
                                         "na", "pe", "do",  "gra", "lin", "mor", "chu", "fe",
                                         "zi", "bo", "tar", "en",  "us",  "ple", "ght", "or"};
        while (words_.size() < 40000) {
            QString w;
            for (int n = 2 + rng.bounded(3); n > 0; --n)
                w += QString::fromLatin1(syllables[rng.bounded(24)]);
            words_.push_back(w);
        }
        // Rank r is drawn with weight 1/(r+1); "crème" and its kind are ranked a little lower
        // than the plain words before them, as a cook's text has them.
        double sum = 0;
        for (size_t r = 0; r < words_.size(); ++r)
            cumulative_.push_back(sum += 1.0 / double(r + 1 + (r >= 10 ? 40 : 0)));
    }

    const QString& draw(QRandomGenerator& rng) const
    {
        const double x = rng.generateDouble() * cumulative_.back();
        const size_t r = size_t(std::lower_bound(cumulative_.begin(), cumulative_.end(), x) -
                                cumulative_.begin());
        return words_[std::min(r, words_.size() - 1)];
    }
    const QString& at(size_t rank) const { return words_[rank]; }

private:
    std::vector<QString> words_;
    std::vector<double> cumulative_;
};

std::string makeRecipe(QRandomGenerator& rng, const Words& words, int n, int bytes)
{
    QString name = words.draw(rng) + ' ' + words.draw(rng) + QStringLiteral(" %1").arg(n);
    QString ingredients, directions;
    while (ingredients.size() < bytes / 4)
        ingredients += words.draw(rng) + QStringLiteral("\r\n");
    while (directions.size() < bytes * 3 / 4)
        directions += words.draw(rng) + (rng.bounded(12) ? QLatin1Char(' ') : QLatin1Char('\n'));
    return std::string(book::foldRecipe({.date = QStringLiteral("1/2/2003"),
                                         .name = name,
                                         .ingredients = ingredients,
                                         .directions = directions,
                                         .from = QStringLiteral("Grand-mère")})
                           .text);
}

size_t heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

double millis(QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

struct Book
{
    std::vector<std::string> texts;
    std::vector<int> order; // the recipes in some name order: a fixed shuffle
    size_t textBytes = 0;
};

Book makeBook(int count, int bytes, const Words& words)
{
    QRandomGenerator rng(5);
    Book b;
    b.texts.reserve(size_t(count));
    for (int n = 0; n < count; ++n) {
        b.texts.push_back(makeRecipe(rng, words, n, bytes));
        b.textBytes += b.texts.back().size();
        b.order.push_back(n);
    }
    std::shuffle(b.order.begin(), b.order.end(), std::mt19937(9));
    return b;
}

struct Typed
{
    const char* what;
    QString typed;
};

// One keystroke: the answer found and put in order, nothing kept from before.
double keystroke(Engine& engine, const Book& b, const QString& typed, size_t* found)
{
    engine.forget();
    QElapsedTimer clock;
    clock.start();
    const std::vector<int> ids =
        engine.inOrder(engine.find(book::parseQuery(typed).terms), b.order);
    const double ms = millis(clock);
    if (found)
        *found = ids.size();
    return ms;
}

void rows(const char* size, const Book& b, const std::vector<Typed>& queries, double targetMs)
{
    const size_t before = heapBytes();
    QElapsedTimer clock;
    clock.start();
    Engine engine([&b](int id) { return std::string_view(b.texts[size_t(id)]); });
    for (int n = 0; n < int(b.texts.size()); ++n)
        engine.add(n, b.texts[size_t(n)]);
    engine.settle();
    const double buildMs = millis(clock);
    const size_t engineBytes = heapBytes() - before;
    std::printf("BENCH book engine: index %s recipes, seconds|%.3f|-|-\n", size, buildMs / 1e3);
    std::printf("BENCH book engine: memory KiB at %s vs text KiB|%zu|%zu|-\n", size,
                engineBytes / 1024, b.textBytes / 1024);

    std::vector<double> medians;
    for (const Typed& q : queries) {
        std::vector<double> times;
        size_t found = 0;
        for (int round = 0; round < 11; ++round)
            times.push_back(keystroke(engine, b, q.typed, &found));
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
        std::printf(
            "BENCH book engine: keystroke at %s, %s (%zu found), median vs %.0f ms|%.5f|%.5f|-\n",
            size, q.what, found, targetMs, times[times.size() / 2] / 1e3, targetMs / 1e3);
        std::printf("BENCH book engine: keystroke at %s, %s, worst vs %.0f ms|%.5f|%.5f|-\n", size,
                    q.what, targetMs * 2 - 1, times.back() / 1e3, (targetMs * 2 - 1) / 1e3);

        // Typed letter by letter: each prefix narrows from the one before; the last letter timed.
        engine.forget();
        for (qsizetype i = 1; i < q.typed.size(); ++i)
            engine.inOrder(engine.find(book::parseQuery(q.typed.left(i)).terms), b.order);
        clock.start();
        engine.inOrder(engine.find(book::parseQuery(q.typed).terms), b.order);
        std::printf("BENCH book engine: last letter typed at %s, %s vs %.0f ms|%.5f|%.5f|-\n", size,
                    q.what, targetMs, millis(clock) / 1e3, targetMs / 1e3);
    }
    std::sort(medians.begin(), medians.end());
    std::printf(
        "BENCH book engine: keystroke at %s, median of the queries vs %.0f ms|%.5f|%.5f|-\n", size,
        targetMs, medians[medians.size() / 2] / 1e3, targetMs / 1e3);
}

bool roomFor(size_t bytes)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return size_t(line.mid(13).trimmed().split(' ').first().toLongLong()) * 1024 > bytes;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QRandomGenerator rng(3);
    const Words words(rng);
    const std::vector<Typed> queries = {
        {"rare word", words.at(30000).left(6)},
        {"common word", QStringLiteral("sauce")},
        {"two words", QStringLiteral("chicken ") + words.at(200).left(4)},
        {"a phrase (left open, as typed)", QStringLiteral("\"the chicken")},
        {"one letter", QStringLiteral("e")},
        {"two letters", QStringLiteral("th")},
        {"an accented word", QStringLiteral("CRÈME")},
    };
    {
        const Book b = makeBook(100000, 5000, words);
        // As the book searched before: memmem over every text, on this thread.
        QElapsedTimer clock;
        clock.start();
        const book::Query q = book::parseQuery(u"sauce");
        size_t plain = 0;
        for (const std::string& t : b.texts)
            plain += book::matchesAll(q, t);
        const double plainMs = millis(clock);
        rows("100,000", b, queries, 16);
        std::printf("BENCH book engine: plain memmem loop at 100,000, common word (%zu found) vs "
                    "16 ms|%.5f|0.016|-\n",
                    plain, plainMs / 1e3);
    }
    // MARJOLET_BENCH_SMALL=1 leaves the large book out (to profile the 100,000 one).
    if (qEnvironmentVariableIsSet("MARJOLET_BENCH_SMALL")) {
        std::fprintf(stderr, "bench_engine: 1,000,000 recipes left out (MARJOLET_BENCH_SMALL)\n");
    } else if (roomFor(size_t(6) << 30)) {
        const Book b = makeBook(1000000, 1000, words);
        rows("1,000,000", b, queries, 50);
    } else {
        std::fprintf(stderr, "bench_engine: too little memory for 1,000,000 recipes\n");
    }
    return 0;
}
