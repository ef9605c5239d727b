// The recipe book's index on disk: a second opening takes what did not change from it and
// reads only the files that did; whatever happened to the index (gone, cut short, garbage,
// another format, read-only, locked, a full disk), the book lists exactly the recipes the
// files hold, without a box.

#include "BookReference.h"
#include "BookTests.h"

#include "../faults/Faults.h"
#include "book/DiskIndex.h"
#include "book/LiveIndex.h"
#include "book/engine/Engine.h"

#include <QDirIterator>
#include <QProcess>
#include <QThreadPool>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList names(const BookView& book)
{
    QStringList out;
    for (const QString& row : book.recipeRows())
        out << row.section('|', 0, 0);
    return out;
}

// The names of every recipe the program directory's files hold that match `typed`, as the plain
// reference lists them: every file of the directory and of its categories that the recipe reader
// loads.
QStringList onDisk(const TestProgramDir& d, const QString& typed = {})
{
    reference::Book all;
    QDirIterator it(d.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(d.path()).relativeFilePath(path);
        if (relative.count('/') > 1 || it.fileName().startsWith('.') ||
            (relative.count('/') == 0 && relative.endsWith(".ini")))
            continue;
        recipe::RecipeFields f;
        if (recipe::parseRecipe(readBytes(path), f) == recipe::ReadOutcome::Loaded) {
            all.recipes.push_back(f);
            all.category.push_back(relative.section('/', 0, 0));
        }
    }
    return reference::search(all, typed);
}

void makeBook(TestProgramDir& d)
{
    for (const char* c : {"Soups", "Cakes", "Salads"})
        QDir().mkpath(d.file(c));
    for (int i = 0; i < 30; ++i) {
        const QString c = i % 3 == 0 ? "Soups" : i % 3 == 1 ? "Cakes" : "Salads";
        saveRecipe(d.file(QStringLiteral("%1/r%2.txt").arg(c).arg(i)),
                   QStringLiteral("%1 %2").arg(c).arg(i, 2, 10, QLatin1Char('0')), "stir well");
    }
    saveRecipe(d.file("top.txt"), "Top");
}

// Rewrites a recipe in place with a name of the same length, and sets its modification time
// back to what it was: only its change time tells.
void changeKeepingSizeAndTime(const QString& path, const QString& name)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat before;
    QVERIFY(::stat(p.constData(), &before) == 0);
    const QByteArray bytes = recipe::recipeBytes({.name = name, .directions = "stir well"});
    QCOMPARE(qint64(bytes.size()), qint64(before.st_size));
    const int fd = ::open(p.constData(), O_WRONLY | O_TRUNC);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::futimens(fd, times) == 0);
    ::close(fd);
}

// Changes that a stale index would not show: one recipe changed as above, one removed, one
// added.
void changeTheRecipes(TestProgramDir& d)
{
    changeKeepingSizeAndTime(d.file("Soups/r0.txt"), "Broth 00");
    QVERIFY(QFile::remove(d.file("Cakes/r1.txt")));
    saveRecipe(d.file("Salads/new.txt"), "Salads new", "stir well");
}

// Makes the index file's last recipe say that its folded text lies beyond the end of the file,
// and hashes the file's blocks anew as the book would have: only the places' own check can tell.
// The layout: the magic, the version, the count, where the words lie and their length, the
// program directory, the folders and the dates (a count, then each with its length), up to a
// multiple of 8, then a row of 13 numbers for each recipe (the text's place is the 11th); at
// the end a hash of each block of 1 MiB, the length hashed and an end mark.
void placeLastTextOutside(QByteArray& bytes)
{
    const auto number = [&](qsizetype at) {
        quint64 v;
        std::memcpy(&v, bytes.constData() + at, 8);
        return v;
    };
    qsizetype at = 40;
    at += 8 + qsizetype(number(at)); // the program directory
    for (int table = 0; table < 2; ++table) {
        const quint64 n = number(at);
        at += 8;
        for (quint64 i = 0; i < n; ++i)
            at += 8 + qsizetype(number(at));
    }
    at += (8 - at % 8) % 8;
    const quint64 length = number(bytes.size() - 16);
    const quint64 outside = quint64(1) << 40; // far beyond the mapping: reading it faults
    const qsizetype last = at + qsizetype(number(16) - 1) * 13 * 8; // "Top", unchanged
    std::memcpy(bytes.data() + last + 10 * 8, &outside, 8);
    constexpr quint64 block = 1 << 20;
    for (quint64 from = 0, b = 0; from < length; from += block, ++b) {
        const std::string_view part(bytes.constData() + from,
                                    size_t(std::min(block, length - from)));
        const quint64 hash = quint64(std::hash<std::string_view>()(part));
        std::memcpy(bytes.data() + length + b * 8, &hash, 8);
    }
}

// Opens the book and waits until the index on disk is written, where it can be.
BookView openAndWait(MainFixture& m)
{
    BookView book = openBook(m);
    if (book.window && !QTest::qWaitFor([&] { return !book.window->live().writing(); }, 10000))
        return {nullptr};
    return book;
}

void closeBook(MainFixture& m)
{
    QPointer<book::BookWindow> w = m.form->recipeBook();
    if (!w)
        return;
    w->close();
    QTRY_VERIFY(!w);
}

} // namespace

class TestBookIndex : public QObject
{
    Q_OBJECT
private slots:
    // Names in the order of a language, not of the characters' numbers (which the tests' C
    // locale gives), so that an order kept by the wrong rule shows.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }

    void secondOpeningReadsOnlyWhatChanged()
    {
        MainFixture m(makeBook);
        BookView first = openAndWait(m);
        QVERIFY(first.window);
        QCOMPARE(first.window->live().readFromFiles(), 31);
        QCOMPARE(names(first), onDisk(m.dir));
        // Private: the user's alone.
        const QString index = book::DiskIndex::pathFor(m.dir.path());
        const auto mode = [](const QString& path) {
            struct stat st;
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
        };
        QCOMPARE(mode(index), 0600u);
        QCOMPARE(mode(QFileInfo(index).path()), 0700u);
        QVERIFY(index.startsWith(m.dir.cache() + "/marjolet/"));
        closeBook(m);

        changeTheRecipes(m.dir);
        BookView second = openAndWait(m);
        QVERIFY(second.window);
        QCOMPARE(names(second), onDisk(m.dir));
        QVERIFY(names(second).contains("Broth 00"));
        QCOMPARE(second.window->live().readFromFiles(), 2); // the changed one and the new one
        closeBook(m);

        // Unchanged since: nothing is read again.
        BookView third = openAndWait(m);
        QVERIFY(third.window);
        QCOMPARE(names(third), onDisk(m.dir));
        QCOMPARE(third.window->live().readFromFiles(), 0);
        // And a search finds in what the index holds.
        QTest::keyClicks(third.field(), "broth");
        QCOMPARE(names(third), QStringList({"Broth 00"}));
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    // The second opening takes back what the search found in the recipes from the index: what
    // it finds is what the files hold now, for the recipes that changed, went or came meanwhile.
    void searchAfterChanges()
    {
        MainFixture m(makeBook);
        QVERIFY(openAndWait(m).window);
        closeBook(m);
        changeTheRecipes(m.dir);
        saveRecipe(m.dir.file("Cakes/r4.txt"), "Cakes 04", "whisk the eggs");
        BookView book = openAndWait(m);
        QVERIFY(book.window);
        QCOMPARE(book.window->live().readFromFiles(), 3);
        for (const char* typed : {"soups 00", "broth", "cakes 01", "salads new", "\"stir well",
                                  "\"whisk the", "cakes", "s 0", "w"}) {
            book.field()->clear();
            QTest::keyClicks(book.field(), QString::fromUtf8(typed));
            QCOMPARE(names(book), onDisk(m.dir, QString::fromUtf8(typed)));
        }
        QVERIFY(!onDisk(m.dir, "broth").isEmpty() && onDisk(m.dir, "soups 00").isEmpty());
        // Changed while open, then opened again: the words written last are the ones taken back.
        saveRecipe(m.dir.file("Soups/r3.txt"), "Soups 03", "simmer gently");
        QTRY_COMPARE(names(book), onDisk(m.dir, "w"));
        QTRY_VERIFY_WITH_TIMEOUT(!book.window->live().writing(), 10000);
        closeBook(m);
        BookView again = openAndWait(m);
        QVERIFY(again.window);
        QCOMPARE(again.window->live().readFromFiles(), 0);
        for (const char* typed : {"simmer", "\"stir well", "whisk"}) {
            again.field()->clear();
            QTest::keyClicks(again.field(), QString::fromUtf8(typed));
            QCOMPARE(names(again), onDisk(m.dir, QString::fromUtf8(typed)));
        }
    }

    // The recipes the index held come back without sort keys of their own: they keep the name
    // order among themselves and with a recipe read from its file, where the locale's order is
    // not the characters' (an accent, a capital letter).
    void savedRecipesKeepTheNameOrder()
    {
        MainFixture m([](TestProgramDir& d) {
            QDir().mkpath(d.file("Fruit"));
            int i = 0;
            for (const char* name : {"Banana", "cherry", "\u00c4pfel", "apple", "\u00e9clair"})
                saveRecipe(d.file(QStringLiteral("Fruit/f%1.txt").arg(i++)),
                           QString::fromUtf8(name));
        });
        const QStringList first = {"\u00c4pfel", "apple", "Banana", "cherry", "\u00e9clair"};
        QCOMPARE(onDisk(m.dir), first);
        {
            BookView book = openAndWait(m);
            QVERIFY(book.window);
            QCOMPARE(names(book), first);
        }
        closeBook(m);
        BookView again = openAndWait(m);
        QVERIFY(again.window);
        QCOMPARE(again.window->live().readFromFiles(), 0);
        QCOMPARE(names(again), first);
        saveRecipe(m.dir.file("Fruit/new.txt"), "Apricot");
        saveRecipe(m.dir.file("Fruit/new2.txt"), "Eclair");
        const QStringList later = {"\u00c4pfel", "apple",  "Apricot",    "Banana",
                                   "cherry",     "Eclair", "\u00e9clair"};
        QCOMPARE(onDisk(m.dir), later);
        QTRY_COMPARE(names(again), later);
    }

    // An index whose search words do not load (kept by an earlier form of the search, say) still
    // gives the recipes, and is written anew with words that do, though no recipe changed.
    void wordsThatDoNotLoadAreWrittenAnew()
    {
        MainFixture m(makeBook);
        QVERIFY(openAndWait(m).window);
        closeBook(m);
        // 1: the index's words load; 0: they do not; -1: no index holds.
        const auto wordsLoad = [&](const char* replaceWith = nullptr) {
            book::DiskIndex disk(m.dir.path());
            QThreadPool pool;
            std::shared_ptr<const book::IndexFile> file = disk.read(pool);
            if (file && replaceWith) {
                const std::atomic<bool> stop{false};
                file = disk.write(file->entries, replaceWith, stop);
            }
            book::engine::Engine engine([](int) { return std::string_view(); });
            return !file ? -1 : engine.load(file->words) ? 1 : 0;
        };
        QCOMPARE(wordsLoad(), 1);
        QCOMPARE(wordsLoad("words of another form"), 0);
        QCOMPARE(wordsLoad(), 0);

        BookView book = openAndWait(m);
        QVERIFY(book.window);
        QCOMPARE(book.window->live().readFromFiles(), 0);
        for (const char* typed : {"soups 0", "\"stir well", "w"}) {
            book.field()->clear();
            QTest::keyClicks(book.field(), QString::fromUtf8(typed));
            QCOMPARE(names(book), onDisk(m.dir, QString::fromUtf8(typed)));
        }
        closeBook(m);
        QCOMPARE(wordsLoad(), 1);
    }

    // Two program directories never share an index.
    void oneIndexPerProgramDirectory()
    {
        TestProgramDir other;
        QVERIFY(book::DiskIndex::pathFor(other.path()) !=
                book::DiskIndex::pathFor(other.path() + "/Soups"));
        MainFixture m(makeBook);
        BookView book = openAndWait(m);
        QVERIFY(book.window);
        closeBook(m);
        // The index of this directory put where another's is looked for: not taken.
        const QString mine = book::DiskIndex::pathFor(m.dir.path());
        QDir().mkpath(m.dir.file("Elsewhere"));
        QVERIFY(QFile::copy(mine, book::DiskIndex::pathFor(m.dir.file("Elsewhere"))));
        saveRecipe(m.dir.file("Elsewhere/only.txt"), "Only here");
        auto elsewhere = std::make_unique<book::BookWindow>(
            m.dir.file("Elsewhere"), [](const QString&) {}, m.form->collection());
        QSignalSpy loaded(elsewhere.get(), &book::BookWindow::loaded);
        QVERIFY(!elsewhere->loading() || loaded.wait(5000));
        QCOMPARE(elsewhere->live().index().size(), 1);
        QCOMPARE(elsewhere->live().readFromFiles(), 1);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("whileOpen"); // done while the book is open, not between openings
        // Recipes read from their files at the opening after the faulty one: none once a new
        // index holds the book; the three changed since the index of the first opening (one
        // rewritten, two made) when the faulty opening could not write one; all 32 when no
        // index is left.
        QTest::addColumn<int>("readAfter");
        for (bool open : {false, true}) {
            const char* when = open ? ", while the book is open" : "";
            QTest::addRow("missing%s", when) << "missing" << open << 0;
            QTest::addRow("truncated%s", when) << "truncated" << open << 0;
            QTest::addRow("garbage%s", when) << "garbage" << open << 0;
            QTest::addRow("a byte changed%s", when) << "flipped" << open << 0;
        }
        QTest::newRow("an older format") << "older" << false << 0;
        QTest::newRow("a recipe's text placed outside the file, the hashes matching")
            << "outside" << false << 0;
        QTest::newRow("the folder open to others") << "shared folder" << false << 0;
        QTest::newRow("locked by another process") << "locked" << false << 3;
        QTest::newRow("read-only") << "read-only" << false << 32;
        QTest::newRow("the disk full while written") << "full" << false << 32;
    }

    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, whileOpen);
        QFETCH(int, readAfter);
        MainFixture m(makeBook);
        {
            BookView first = openAndWait(m);
            QVERIFY(first.window);
            if (!whileOpen)
                closeBook(m);
        }
        const QString index = book::DiskIndex::pathFor(m.dir.path());
        const QString folder = QFileInfo(index).path();
        QVERIFY(QFileInfo::exists(index));
        QByteArray bytes = readBytes(index);

        std::unique_ptr<ReadOnlyDir> readOnly;
        std::unique_ptr<FullDir> full;
        QProcess locker;
        qint64 sleeper = 0;
        if (fault == "missing") {
            QFile::remove(index);
        } else if (fault == "truncated") {
            writeBytes(index, bytes.left(bytes.size() / 2));
        } else if (fault == "garbage") {
            QByteArray junk(bytes.size(), '\0');
            for (qsizetype i = 0; i < junk.size(); ++i)
                junk[i] = char((i * 7919 + 13) % 251);
            writeBytes(index, junk);
        } else if (fault == "flipped") {
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
            writeBytes(index, bytes);
        } else if (fault == "outside") {
            placeLastTextOutside(bytes);
            writeBytes(index, bytes);
        } else if (fault == "older") {
            bytes[8] = char(bytes[8] - 1); // the version after the magic
            writeBytes(index, bytes);
        } else if (fault == "shared folder") {
            setMode(folder, 0777);
        } else if (fault == "locked") {
            const QString lock = folder + "/" + QFileInfo(index).completeBaseName() + ".lock";
            // flock holds the lock itself (-o), not the shell it starts, which says its number.
            locker.start("flock", {"-o", lock, "sh", "-c", "echo $$; exec sleep 60"});
            QVERIFY(locker.waitForReadyRead());
            sleeper = locker.readLine().trimmed().toLongLong();
            QTRY_VERIFY([&] {
                const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR);
                const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                ::close(fd);
                return taken;
            }());
        } else if (fault == "read-only") {
            QFile::remove(index);
            readOnly = std::make_unique<ReadOnlyDir>(folder);
            if (!readOnly->ok())
                QSKIP(qPrintable(readOnly->why()));
        } else if (fault == "full") {
            QFile::remove(index);
            full = std::make_unique<FullDir>(folder, 4096);
            if (!full->ok())
                QSKIP(qPrintable(full->why()));
        }
        if (whileOpen) {
            // The open book still finds in every recipe's text.
            BookView open{m.form->recipeBook()};
            QTest::keyClicks(open.field(), "stir well");
            QStringList stirred = onDisk(m.dir);
            stirred.removeOne("Top");
            QCOMPARE(names(open), stirred);
            closeBook(m);
        }
        changeTheRecipes(m.dir);

        BookView book = openAndWait(m);
        QVERIFY(book.window);
        QCOMPARE(names(book), onDisk(m.dir));
        QVERIFY(names(book).contains("Broth 00"));
        QVERIFY(m.dialogs.shown.isEmpty());
        // The book keeps true while open, index or none.
        saveRecipe(m.dir.file("Soups/later.txt"), "Soups later");
        QTRY_VERIFY(names(book).contains("Soups later"));
        QTRY_VERIFY_WITH_TIMEOUT(!book.window->live().writing(), 10000);
        closeBook(m);
        if (sleeper > 0)
            ::kill(pid_t(sleeper), SIGTERM);
        locker.waitForFinished();
        readOnly.reset();
        full.reset();

        // Then, where it can be written, the index holds the book again: nothing is read.
        BookView again = openAndWait(m);
        QVERIFY(again.window);
        QCOMPARE(names(again), onDisk(m.dir));
        QCOMPARE(again.window->live().readFromFiles(), readAfter);
    }
};

QTEST_MAIN(TestBookIndex)
#include "test_bookindex.moc"
