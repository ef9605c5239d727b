// The recipe book's folders as they are on disk: categories that are links, hidden files and the
// program's own files, at load and while the book is open; names whose bytes are not UTF-8;
// folders the system gives no watch for, followed all the same.

#include "BookTests.h"

#include "../faults/Faults.h"
#include "book/LiveIndex.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QStringList names(const BookView& book)
{
    QStringList out;
    for (const QString& row : book.recipeRows())
        out << row.section('|', 0, 0);
    return out;
}

QString notice(const BookView& book)
{
    const auto* label = book.window->findChild<QLabel*>("Notice");
    return label && label->isVisible() ? label->text() : QString();
}

// Writes a recipe file at a path given as the file system's bytes.
void saveRecipeAt(const QByteArray& path, const QString& name)
{
    const QByteArray bytes = recipe::recipeBytes({.name = name});
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Removes, by their bytes, the files and folders given (a folder after what it holds): what is
// named in bytes that are not UTF-8 cannot be named to QTemporaryDir's removal, and the program
// directory would stay behind.
class RemovedByBytes
{
public:
    explicit RemovedByBytes(std::vector<QByteArray> paths) : paths_(std::move(paths)) {}
    ~RemovedByBytes()
    {
        for (const QByteArray& path : paths_)
            (void)::remove(path.constData());
    }
    RemovedByBytes(const RemovedByBytes&) = delete;
    RemovedByBytes& operator=(const RemovedByBytes&) = delete;

private:
    std::vector<QByteArray> paths_;
};

// The user whose inotify watches and instances the test takes: the system's limits are each
// user's, so that user must be one that nothing else on the machine runs as (another test, or
// another run of this one, would take what this one counts on, or give back what it took). Run
// by root, a uid no account has, this process's own (65534 where the system has no such uid);
// run by uid 65534, that user.
uid_t hogUser()
{
    if (::getuid() != 0)
        return ::geteuid();
    const uid_t own = uid_t(0x40000000 + ::getpid());
    const AsNobody probe(own);
    return probe.ok() ? own : uid_t(65534);
}

// Takes the inotify watches or instances of hogUser() (its own limit binds, not the machine's),
// leaving `spare` watches free, while it lives.
class InotifyHog
{
public:
    enum class Take { Watches, Instances };

    InotifyHog(Take take, int spare)
    {
        if (::getuid() != 0 && ::geteuid() != 65534) {
            why_ =
                QStringLiteral("runs as root or as uid 65534 only: it takes that user's watches");
            return;
        }
        AsNobody asHogUser(hogUser());
        if (!asHogUser.ok()) {
            why_ = QStringLiteral("cannot act as uid %1").arg(hogUser());
            return;
        }
        if (take == Take::Instances) {
            for (;;) {
                const int fd = ::inotify_init1(IN_CLOEXEC);
                if (fd < 0)
                    break;
                fds_.push_back(fd);
            }
            // The user's limit bound, not the process's own limit of descriptors.
            const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ok_ = errno == EMFILE && probe >= 0;
            if (probe >= 0)
                ::close(probe);
            if (!ok_)
                why_ = QStringLiteral("the process ran out of descriptors first");
            return;
        }
        // Watches: each instance watches every file of a folder of many, until the system
        // refuses; then `spare` are given back.
        files_ = std::make_unique<QTemporaryDir>();
        std::vector<QByteArray> paths;
        for (int i = 0; i < 4096; ++i) {
            paths.push_back(QFile::encodeName(files_->filePath(QString::number(i))));
            ::close(::open(paths.back().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
        std::vector<std::pair<int, int>> taken; // instance, watch
        for (int round = 0; round < 1000 && !ok_; ++round) {
            const int fd = ::inotify_init1(IN_CLOEXEC);
            if (fd < 0)
                break;
            fds_.push_back(fd);
            for (const QByteArray& p : paths) {
                const int wd = ::inotify_add_watch(fd, p.constData(), IN_ATTRIB);
                if (wd < 0) {
                    ok_ = errno == ENOSPC;
                    break;
                }
                taken.emplace_back(fd, wd);
            }
        }
        for (int i = 0; ok_ && i < spare && !taken.empty(); ++i) {
            ::inotify_rm_watch(taken.back().first, taken.back().second);
            taken.pop_back();
        }
        if (!ok_)
            why_ = QStringLiteral("the watches of uid 65534 could not be taken");
    }

    ~InotifyHog() { release(); }

    void release()
    {
        for (int fd : fds_)
            ::close(fd);
        fds_.clear();
    }

    bool ok() const { return ok_; }
    QString why() const { return why_; }

private:
    std::unique_ptr<QTemporaryDir> files_;
    std::vector<int> fds_;
    bool ok_ = false;
    QString why_;
};

} // namespace

class TestBookFolders : public QObject
{
    Q_OBJECT
private slots:
    // A category that is a link to a folder the book covers already is no category of its own:
    // what it holds is listed once, under the folder's own name, and followed as it changes
    // through the link or not. The program's own files and hidden files are never recipes.
    void linkedCategories_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");   // within the program directory
        QTest::addColumn<QString>("category"); // the target as the list names it
        QTest::newRow("a link to the program directory") << "Everything"
                                                         << ""
                                                         << "";
        QTest::newRow("a link to a category") << "Broth"
                                              << "Soups"
                                              << "Soups";
    }

    void linkedCategories()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, category);
        MainFixture m([&](TestProgramDir& d) {
            QDir().mkpath(d.file("Soups"));
            saveRecipe(d.file("Soups/leek.txt"), "Leek soup");
            saveRecipe(d.file("Soups/.old.txt"), "Hidden at load");
            saveRecipe(d.file("top.txt"), "Top");
            QVERIFY(QFile::link(target.isEmpty() ? d.path() : d.file(target), d.file(link)));
        });
        const QString viaLink = m.dir.file(link);
        const QString direct = target.isEmpty() ? m.dir.path() : m.dir.file(target);
        BookView book = openBook(m);
        QVERIFY(book.window);
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|2", "Soups|1"}));
        QCOMPARE(book.recipeRows(), QStringList({"Leek soup|Soups|", "Top||"}));

        saveRecipe(viaLink + "/via.txt", "Via the link");
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Leek soup|Soups|", "Top||", "Via the link|" + category + '|'}));
        saveRecipe(direct + "/direct.txt", "Direct");
        QTRY_COMPARE(book.recipeRows(), QStringList({"Direct|" + category + '|', "Leek soup|Soups|",
                                                     "Top||", "Via the link|" + category + '|'}));

        // A category made through the link to the program directory, or beside the link.
        const QString program = target.isEmpty() ? viaLink : m.dir.path();
        QVERIFY(QDir().mkdir(program + "/Salads"));
        QTRY_VERIFY(book.categoryRows().contains("Salads|0"));
        saveRecipe(program + "/Salads/cobb.txt", "Cobb salad");
        QTRY_VERIFY(book.recipeRows().contains("Cobb salad|Salads|"));

        // Never recipes: the program's settings, seen through the link or not, and hidden files.
        for (const QString& own : {program + "/mail.ini", program + "/printstyle.ini"})
            saveRecipe(own, "Settings");
        saveRecipe(viaLink + "/.draft.txt", "Hidden");
        saveRecipe(direct + "/.draft2.txt", "Hidden too");
        saveRecipe(m.dir.file("Soups/last.txt"), "Last");
        QTRY_VERIFY(names(book).contains("Last"));
        QCOMPARE(names(book),
                 QStringList({"Cobb salad", "Direct", "Last", "Leek soup", "Top", "Via the link"}));

        // The link goes: what it showed stays, and is still followed.
        QVERIFY(QFile::remove(viaLink));
        saveRecipe(direct + "/after.txt", "After");
        QTRY_VERIFY(names(book).contains("After"));
        QCOMPARE(book.categoryRows().first(), QStringLiteral("All recipes|7"));
        QCOMPARE(names(book).count("Direct"), 1);
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    // A recipe whose file or category name is not UTF-8 could not be opened by any path the
    // program has: it is left out, and the book says how many are.
    void namesThatAreNotUtf8()
    {
        MainFixture m([](TestProgramDir& d) {
            const QByteArray dir = QFile::encodeName(d.path());
            QDir().mkpath(d.file("Soups"));
            QVERIFY(::mkdir((dir + "/Caf\xe9").constData(), 0755) == 0);
            saveRecipeAt(dir + "/Caf\xe9/cake.txt", "In a Latin-1 category");
            saveRecipeAt(dir + "/Soups/f\xfcr.txt", "Latin-1 file name");
            saveRecipe(d.file("Soups/pörkölt.txt"), "Pörkölt");
        });
        const QByteArray dir = QFile::encodeName(m.dir.path());
        const RemovedByBytes latin1({dir + "/Caf\xe9/cake.txt", dir + "/Caf\xe9",
                                     dir + "/Soups/f\xfcr.txt", dir + "/Soups/\xff.txt"});
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        QCOMPARE(names(book), QStringList({"Pörkölt"}));
        QCOMPARE(notice(book), QStringLiteral("2 recipes are left out: the names of their files "
                                              "or categories are not UTF-8."));
        const QByteArray soups = QFile::encodeName(m.dir.file("Soups"));
        saveRecipeAt(soups + "/\xff.txt", "Another");
        QTRY_COMPARE(notice(book), QStringLiteral("3 recipes are left out: the names of their "
                                                  "files or categories are not UTF-8."));
        QVERIFY(::unlink((soups + "/f\xfc"
                                  "r.txt")
                             .constData()) == 0);
        QVERIFY(::unlink((soups + "/\xff.txt").constData()) == 0);
        QTRY_COMPARE(notice(book), QStringLiteral("1 recipe is left out: the name of its file or "
                                                  "category is not UTF-8."));
        // What is listed opens.
        QTest::keyClick(book.field(), Qt::Key_Return);
        QCOMPARE(m.windows(), 1);
        QCOMPARE(m.active()->caption(), QStringLiteral("Pörkölt"));
        QCOMPARE(m.active()->Label6, m.dir.file("Soups/pörkölt.txt"));
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    // When the system gives no watch (the user's watches are all taken, or inotify cannot even
    // start), the book says so, and finds what changed when its window is activated and every
    // few seconds; once watches are free again it follows the folders as before.
    void foldersWithoutWatches_data()
    {
        QTest::addColumn<int>("take");
        QTest::addColumn<QString>("why");
        QTest::newRow("watches taken")
            << int(InotifyHog::Take::Watches) << QString::fromLocal8Bit(std::strerror(ENOSPC));
        QTest::newRow("inotify cannot start")
            << int(InotifyHog::Take::Instances) << QString::fromLocal8Bit(std::strerror(EMFILE));
    }

    void foldersWithoutWatches()
    {
        QFETCH(int, take);
        QFETCH(QString, why);
        const QStringList categories = {"A", "B", "C", "D", "E", "F"};
        MainFixture m([&](TestProgramDir& d) {
            for (const QString& c : categories) {
                QDir().mkpath(d.file(c));
                saveRecipe(d.file(c + "/first.txt"), c + " first");
                setMode(d.file(c), 0777);
            }
            setMode(d.path(), 0777);
        });
        m.show();
        auto hog = std::make_unique<InotifyHog>(InotifyHog::Take(take), 2);
        if (!hog->ok())
            QSKIP(qPrintable(hog->why()));
        BookView book{nullptr};
        {
            AsNobody asHogUser(hogUser()); // the book's inotify is that user's
            book = openBook(m);
        }
        QVERIFY(book.window);
        QCOMPARE(names(book).size(), 6);
        const int unfollowed = book.window->live().unfollowed();
        QVERIFY2(unfollowed >= (take == int(InotifyHog::Take::Watches) ? 5 : 7),
                 qPrintable(QString::number(unfollowed)));
        QCOMPARE(notice(book),
                 QStringLiteral("Changes in %1 folders cannot be followed as they happen (%2); "
                                "the book looks at them again when this window is activated, "
                                "and every 5 seconds.")
                     .arg(unfollowed)
                     .arg(why));

        // Made in every category and in the program directory: found when the window is
        // activated again (well before the next look every five seconds).
        QStringList expected;
        for (const QString& c : categories)
            expected << c + " first";
        for (const QString& c : categories) {
            saveRecipe(m.dir.file(c + "/second.txt"), c + " second");
            expected << c + " second";
        }
        saveRecipe(m.dir.file("top.txt"), "Top");
        expected << "Top";
        QVERIFY(QDir().mkdir(m.dir.file("G")));
        saveRecipe(m.dir.file("G/g.txt"), "G first");
        expected << "G first";
        expected.sort();
        QApplication::setActiveWindow(m.form.get());
        QApplication::setActiveWindow(book.window);
        QTRY_COMPARE_WITH_TIMEOUT(names(book), expected, 2500);

        // And without the window activated: the look every five seconds.
        QVERIFY(QFile::remove(m.dir.file("A/first.txt")));
        expected.removeOne("A first");
        QTRY_COMPARE_WITH_TIMEOUT(names(book), expected, 15000);
        // A recipe found by a later look goes too when it is removed: each look compares the
        // folder with what the book holds now, not with what it held at an earlier look.
        saveRecipe(m.dir.file("C/later.txt"), "C later");
        QTRY_VERIFY_WITH_TIMEOUT(names(book).contains("C later"), 15000);
        QVERIFY(QFile::remove(m.dir.file("C/later.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(names(book), expected, 15000);

        // Watches free again: the folders are followed, and the notice goes.
        hog->release();
        QTRY_COMPARE_WITH_TIMEOUT(notice(book), QString(), 15000);
        QCOMPARE(book.window->live().unfollowed(), 0);
        saveRecipe(m.dir.file("B/third.txt"), "B third");
        QTRY_VERIFY(names(book).contains("B third"));
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    // A look again at folders that are not followed that finds them as they were leaves the
    // window as it is: the list is not made anew and the chosen recipe stays chosen, though the
    // search field has the focus (a list made anew chooses its first row then). The folders'
    // names have not changed since long before the book opened (their stamps are old), so the
    // looks read no folder again and look at the known files by name: a file written over in
    // place, which leaves its folder's stamp as it was, is found all the same; and a file made
    // (which changes the folder's stamp) is found too.
    void aLookThatFindsNothingChangedLeavesTheList()
    {
        MainFixture m([&](TestProgramDir& d) {
            for (const QString& c : {QStringLiteral("A"), QStringLiteral("B")}) {
                QDir().mkpath(d.file(c));
                saveRecipe(d.file(c + "/first.txt"), c + " first");
                saveRecipe(d.file(c + "/second.txt"), c + " second");
                setMode(d.file(c + "/first.txt"), 0666);
                setMode(d.file(c), 0777);
                const timespec anHourAgo[2] = {{0, UTIME_NOW}, {::time(nullptr) - 3600, 0}};
                QCOMPARE(
                    ::utimensat(AT_FDCWD, QFile::encodeName(d.file(c)).constData(), anHourAgo, 0),
                    0);
            }
            setMode(d.path(), 0777);
        });
        m.show();
        InotifyHog hog(InotifyHog::Take::Instances, 0);
        if (!hog.ok())
            QSKIP(qPrintable(hog.why()));
        // The book's looks act as that user all along: its inotify cannot start.
        AsNobody asHogUser(hogUser());
        BookView book = openBook(m);
        QVERIFY(book.window);
        QCOMPARE(book.window->live().unfollowed(), 3);
        QApplication::setActiveWindow(book.window);
        book.field()->setFocus();
        QTRY_VERIFY(book.field()->hasFocus());
        QTRY_VERIFY(!book.window->loading()); // the look on activation, if any, is over
        book.recipes()->setCurrentIndex(book.recipes()->model()->index(2, 0));
        QCOMPARE(book.currentName(), QStringLiteral("B first"));
        const QStringList before = names(book);

        QSignalSpy resets(book.recipes()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy loaded(book.window, &book::BookWindow::loaded);
        const auto look = [&] {
            loaded.clear();
            QApplication::setActiveWindow(m.form.get());
            QApplication::setActiveWindow(book.window);
            QVERIFY(book.window->loading());
            QVERIFY(loaded.wait(10000));
        };
        look();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(book.currentName(), QStringLiteral("B first"));
        QCOMPARE(names(book), before);
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|4", "A|2", "B|2"}));

        {
            QFile inPlace(m.dir.file("B/first.txt"));
            QVERIFY(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
            inPlace.write(recipe::recipeBytes({.name = "B first, written over"}));
        }
        look();
        QVERIFY(resets.count() > 0);
        QVERIFY2(names(book).contains("B first, written over"), qPrintable(names(book).join(',')));
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|4", "A|2", "B|2"}));

        saveRecipe(m.dir.file("A/third.txt"), "A third");
        look();
        QVERIFY(names(book).contains("A third"));
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|5", "A|3", "B|2"}));
    }
};

QTEST_MAIN(TestBookFolders)
#include "test_bookfolders.moc"
