// The three parts the book's index is made of, each on its own: the folder table, the recipe
// store and the name order.

#include "book/FolderTable.h"
#include "book/NameOrder.h"
#include "book/RecipeStore.h"
#include "book/TextBlocks.h"

#include <QThreadPool>

#include <QtTest>
#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Renames = QList<QPair<int, QString>>; // ids and their new names

class TestBookParts : public QObject
{
    Q_OBJECT
private slots:
    // A folder keeps its number while it lives; one removed is never named again, even when a
    // folder of the same name comes back; the program directory is always folder 0.
    void folderTable()
    {
        book::FolderTable folders;
        QCOMPARE(folders.count(), 1);
        QCOMPARE(folders.find(""), std::optional(0));
        const int soups = folders.add("Soups", "Soups");
        QCOMPARE(soups, 1);
        QCOMPARE(folders.add("Soups", "Soups"), soups);
        QCOMPARE(folders.add("Caf\xe9", QStringLiteral("Caf\uFFFD")), 2);
        QCOMPARE(folders.find("Caf\xe9"), std::optional(2));
        folders.count(soups, 1);
        folders.count(soups, 1);
        folders.count(soups, -1);
        QCOMPARE(folders.folder(soups).recipes, 1);
        folders.remove(soups);
        QVERIFY(!folders.alive(soups));
        QCOMPARE(folders.find("Soups"), std::nullopt);
        QCOMPARE(folders.add("Soups", "Soups"), 3);
        folders.remove(0);
        QVERIFY(folders.alive(0));
    }

    // Recipes by id and by file; an id comes back only once released.
    void recipeStore()
    {
        book::RecipeStore store;
        const auto recipe = [](const char* name) {
            book::Recipe r;
            r.name = QString::fromUtf8(name);
            return r;
        };
        QCOMPARE(store.add(recipe("Borscht"), 1, "Soups/a"), 0);
        QCOMPARE(store.add(recipe("Gazpacho"), 1, "Soups/b"), 1);
        QCOMPARE(store.add(recipe("Flan"), 2, "Cakes/c"), 2);
        QCOMPARE(store.find("Soups/b"), std::optional(1));
        store.replace(1, recipe("Zucchini soup"));
        QCOMPARE(store.recipe(1).name, QStringLiteral("Zucchini soup"));
        QCOMPARE(store.remove("Soups/a"), std::optional(0));
        QCOMPARE(store.remove("Soups/a"), std::nullopt);
        QVERIFY(!store.has(0));
        QCOMPARE(store.size(), 2);
        // Not given again while a list may still hold it.
        QCOMPARE(store.add(recipe("Pho"), 1, "Soups/d"), 3);
        store.release(0);
        QCOMPARE(store.add(recipe("Avgolemono"), 2, "Cakes/e"), 0);
        QCOMPARE(store.folderOf(0), 2);
        QStringList soups;
        store.forEachOf(1, [&](int, const book::Recipe& r) { soups << r.name; });
        QCOMPARE(soups, QStringList({"Zucchini soup", "Pho"}));
    }

    // A book saved in name order comes back with ids in that order, but for a few recipes that
    // changed meanwhile: the order is the names' all the same, for each kind of misfit.
    void nameOrderOfSavedIds_data()
    {
        QTest::addColumn<Renames>("changed");
        QTest::addColumn<int>("count");
        // The looks at the list while the loading places them, each settling what came so far.
        QTest::addColumn<int>("looks");
        for (int looks : {1, 3}) {
            const QString in = looks == 1 ? QString() : QStringLiteral(", in %1 looks").arg(looks);
            QTest::addRow("none changed%s", qPrintable(in)) << Renames{} << 6000 << looks;
            QTest::addRow("one renamed to the end%s", qPrintable(in))
                << Renames{{10, "zz"}} << 6000 << looks;
            QTest::addRow("one renamed to the start%s", qPrintable(in))
                << Renames{{5000, "0"}} << 6000 << looks;
            QTest::addRow("first and last swapped%s", qPrintable(in))
                << Renames{{0, "zz"}, {5999, "0"}} << 6000 << looks;
        }
        QTest::newRow("every other one renamed")
            << Renames{{1, "zz"}, {3, "y"}, {5, "0"}, {7, "x"}} << 8 << 1;
        QTest::newRow("a small book") << Renames{{2, "0"}} << 3 << 1;
    }

    void nameOrderOfSavedIds()
    {
        QFETCH(Renames, changed);
        QFETCH(int, count);
        QFETCH(int, looks);
        std::vector<QString> names;
        for (int id = 0; id < count; ++id)
            names.push_back(QStringLiteral("r%1").arg(id, 6, 10, QLatin1Char('0')));
        for (const auto& [id, name] : changed)
            names[size_t(id)] = name;
        const auto before = [&](int a, int b) {
            return names[size_t(a)] != names[size_t(b)] ? names[size_t(a)] < names[size_t(b)]
                                                        : a < b;
        };
        const auto inTurn = [](size_t parts, const std::function<void(size_t)>& work) {
            for (size_t p = 0; p < parts; ++p)
                work(p);
        };
        book::NameOrder order;
        // Placed as a loading finds them: in no order.
        std::vector<int> ids(static_cast<size_t>(count));
        std::iota(ids.begin(), ids.end(), 0);
        std::shuffle(ids.begin(), ids.end(), std::mt19937(3));
        for (int look = 1; look <= looks; ++look) {
            const size_t from = ids.size() * size_t(look - 1) / size_t(looks);
            const size_t to = ids.size() * size_t(look) / size_t(looks);
            for (size_t i = from; i < to; ++i)
                order.place(ids[i]);
            order.settle(before, inTurn, 4);
            std::vector<int> placed(ids.begin(), ids.begin() + std::ptrdiff_t(to));
            std::sort(placed.begin(), placed.end(), before);
            QCOMPARE(order.ids(), placed);
        }
    }

    // The ids of a saved book, kept for its recipes until they come back.
    void recipeStoreTakesSavedIds()
    {
        book::RecipeStore store;
        const auto recipe = [](const char* name) {
            book::Recipe r;
            r.name = QString::fromUtf8(name);
            return r;
        };
        QThreadPool pool;
        store.reserve({"Soups/a", "Soups/b", "Soups/c", "Cakes/f"}, pool);
        // Kept, not claimed: no recipe's yet.
        QCOMPARE(store.find("Soups/b"), std::nullopt);
        QCOMPARE(store.remove("Soups/b"), std::nullopt);
        QVERIFY(store.claim(1, recipe("Gazpacho"), 1));
        QVERIFY(!store.claim(1, recipe("Borscht"), 1)); // taken
        QVERIFY(!store.claim(4, recipe("Flan"), 2));    // never kept
        // A new recipe takes none of the kept ids; one of a kept file's takes its id away.
        QCOMPARE(store.add(recipe("Flan"), 2, "Cakes/c"), 4);
        QCOMPARE(store.add(recipe("Fig tart"), 2, "Cakes/f"), 5);
        QVERIFY(!store.claim(3, recipe("Fig tart"), 2)); // that file has one
        QCOMPARE(store.find("Cakes/f"), std::optional(5));
        QCOMPARE(store.find("Soups/b"), std::optional(1));
        QCOMPARE(store.recipe(1).name, QStringLiteral("Gazpacho"));
        QCOMPARE(store.size(), 3);
        QVERIFY(!store.has(0) && !store.has(2) && !store.has(3));
        QCOMPARE(store.unclaimed(), std::vector<int>({0, 2, 3}));
        QCOMPARE(store.find("Soups/a"), std::nullopt);
        QCOMPARE(store.find("Cakes/f"), std::optional(5));
        QVERIFY(!store.claim(2, recipe("Borscht"), 1)); // no longer kept
        QCOMPARE(store.add(recipe("Borscht"), 1, "Soups/a"), 0);
        QCOMPARE(store.add(recipe("Pho"), 1, "Soups/d"), 2);
        QCOMPARE(store.add(recipe("Avgolemono"), 1, "Soups/e"), 3);
        QCOMPARE(store.add(recipe("Bisque"), 1, "Soups/g"), 6);
        QCOMPARE(store.find("Soups/a"), std::optional(0));
        QCOMPARE(store.remove("Soups/b"), std::optional(1));
        QCOMPARE(store.find("Soups/b"), std::nullopt);
    }

    // The order as names come, change and go, in small batches and in one large one sorted in
    // parts side by side.
    // Texts placed side by side by several threads at once, of every size up to more than a
    // block holds: each keeps its own bytes while the others are placed and let go. A block
    // that no text holds any more is gone, and one that a text holds stays.
    void textBlocks()
    {
        constexpr int kThreads = 4, kTexts = 3000;
        const auto textOf = [](int thread, int i) {
            const size_t size = i % 97 == 0 ? 200 * 1024 + size_t(i) : size_t(i * 7919 % 2100);
            std::string text(size, char('a' + (thread * 7 + i) % 26));
            if (!text.empty())
                text.back() = char('0' + thread);
            return text;
        };
        std::vector<std::vector<book::PlacedText>> placed(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kTexts; ++i) {
                    placed[size_t(t)].push_back(book::placeText(textOf(t, i)));
                    if (i % 3 ==
                        0) // some let go at once, as a recipe read again lets go of its old text
                        placed[size_t(t)].back() = {};
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (int t = 0; t < kThreads; ++t) {
            for (int i = 0; i < kTexts; ++i) {
                const book::PlacedText& p = placed[size_t(t)][size_t(i)];
                if (i % 3 != 0 && p.text != textOf(t, i))
                    QFAIL(qPrintable(QStringLiteral("thread %1, text %2 changed").arg(t).arg(i)));
            }
        }
        placed.clear();
        // On a thread that goes on (the user interface's), the block goes with its last text.
        book::PlacedText first = book::placeText("apple"), second = book::placeText("pie");
        QCOMPARE(first.text, std::string_view("apple"));
        QCOMPARE(second.text, std::string_view("pie"));
        const std::weak_ptr<const void> block = second.keep;
        first = {};
        QVERIFY(!block.expired());
        QCOMPARE(second.text, std::string_view("pie"));
        second = {};
        QVERIFY(block.expired());
    }

    void nameOrder()
    {
        std::vector<QString> names = {"Minestrone", "Borscht", "Gazpacho", "Avgolemono"};
        const auto before = [&](int a, int b) { return names[size_t(a)] < names[size_t(b)]; };
        const auto inTurn = [](size_t parts, const std::function<void(size_t)>& work) {
            for (size_t p = 0; p < parts; ++p)
                work(p);
        };
        book::NameOrder order;
        for (int id = 0; id < 4; ++id)
            order.place(id);
        QCOMPARE(order.settle(before, inTurn, 1), std::vector<int>());
        QCOMPARE(order.ids(), std::vector<int>({3, 1, 2, 0}));
        names[2] = "Zucchini soup";
        order.place(2);
        order.drop(1);
        QCOMPARE(order.settle(before, inTurn, 1), std::vector<int>({1}));
        QCOMPARE(order.ids(), std::vector<int>({3, 0, 2}));

        std::mt19937 rng(7);
        std::vector<int> many;
        for (int id = 4; id < 10004; ++id) {
            names.push_back(QString::number(rng() % 100000));
            order.place(id);
            many.push_back(id);
        }
        order.settle(before, inTurn, 4);
        std::vector<int> expected = {0, 2, 3};
        expected.insert(expected.end(), many.begin(), many.end());
        std::stable_sort(expected.begin(), expected.end(), before);
        QVERIFY(std::is_sorted(order.ids().begin(), order.ids().end(), before));
        std::vector<int> sortedIds = order.ids(), sortedExpected = expected;
        std::sort(sortedIds.begin(), sortedIds.end());
        std::sort(sortedExpected.begin(), sortedExpected.end());
        QCOMPARE(sortedIds, sortedExpected);
    }
};

QTEST_MAIN(TestBookParts)
#include "test_bookparts.moc"
