// The recipe book under faults: files it may not read, a category it may not list, a file
// replaced while the book loads, links that loop, a pipe, a huge file, and 100,000 files in one
// category. It shows what it can read, shows no box, and never hangs.

#include "BookTests.h"

#include "../faults/Faults.h"
#include "book/Reading.h"

#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Rows are fields joined by '|', the recipe's name first: "Leek soup|Soups|" gives "Leek soup".
// The rows' order is kept, so a comparison with a list checks the order too.
QStringList names(const BookView& book)
{
    QStringList out;
    for (const QString& row : book.recipeRows())
        out << row.section('|', 0, 0);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and each builds its own fixture, so no
// files or windows pass from one to the next.
class TestBookFaults : public QObject
{
    Q_OBJECT
private slots:
    void unreadableFileAndUnlistableCategory()
    {
        MainFixture m([](TestProgramDir& d) {
            QDir().mkpath(d.file("Soups"));
            QDir().mkpath(d.file("Locked"));
            saveRecipe(d.file("Soups/leek.txt"), "Leek soup");
            saveRecipe(d.file("Soups/secret.txt"), "Secret soup");
            saveRecipe(d.file("Locked/hidden.txt"), "Locked away");
            // The book opens as another user below, so the program directory and Soups must let
            // others in; else the readable recipe would be missing too.
            setMode(d.path(), 0755);
            setMode(d.file("Soups"), 0755);
            setMode(d.file("Soups/leek.txt"), 0644);
            setMode(d.file("Soups/secret.txt"), 0000);
            // Closed last: the file inside has to be written while the folder still admits it.
            setMode(d.file("Locked"), 0000);
        });
        // Root reads files whatever their modes, so the faults show only under another user.
        // Declared after the fixture, this object is destroyed before it.
        AsNobody nobody;
        QVERIFY(nobody.ok());
        BookView book = openBook(m);
        QVERIFY(book.window);
        // Locked keeps its row but has no number after the '|', unlike an empty category, which
        // would show 0. The unreadable recipe is not counted either.
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|1", "Locked|", "Soups|1"}));
        QCOMPARE(names(book), QStringList({"Leek soup"}));
        QVERIFY(m.dialogs.shown.isEmpty());
        book.window->close();
    }

    void strangeEntries()
    {
        MainFixture m([](TestProgramDir& d) {
            QDir().mkpath(d.file("Soups"));
            saveRecipe(d.file("Soups/leek.txt"), "Leek soup");
            // Links that loop, a link to the folder itself, a category that is the program
            // directory again.
            QFile::link(d.file("Soups/loop"), d.file("Soups/loop"));
            QFile::link(d.file("Soups"), d.file("Soups/again"));
            QFile::link(d.path(), d.file("Everything"));
            QFile::link(d.file("nowhere"), d.file("Dangling"));
            ::mkfifo(QFile::encodeName(d.file("Soups/pipe")).constData(), 0644);
            QFile huge(d.file("Soups/huge.txt"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            huge.write(QByteArray("\0\0Huge\0\0", 8));
            // One byte over the limit, the smallest size that is too large. Growing the file by
            // resize avoids writing all those bytes.
            huge.resize(book::kLargestRecipe + 1);
            writeBytes(d.file("Soups/empty.txt"), {});
            saveRecipe(d.file("top.txt"), "Top");
        });
        BookView book = openBook(m);
        QVERIFY(book.window);
        // "Everything" is the program directory again: its recipe is listed once, there.
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|2", "Soups|1"}));
        // "Top||" has an empty category because its file lies in the program directory itself.
        QCOMPARE(book.recipeRows(), QStringList({"Leek soup|Soups|", "Top||"}));
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    void fileReplacedWhileTheBookLoads()
    {
        MainFixture m([](TestProgramDir& d) {
            QDir().mkpath(d.file("Many"));
            for (int i = 0; i < 3000; ++i)
                saveRecipe(d.file(QStringLiteral("Many/%1.txt").arg(i)),
                           QStringLiteral("Dish %1").arg(i));
        });
        std::atomic<bool> stop{false};
        const QString target = m.dir.file("Many/1500.txt");
        // The thread uses `stop` and `target` by reference and must be joined before they go. No
        // check that could return early stands between here and the join.
        std::thread replacer([&] {
            for (int round = 0; !stop; ++round)
                saveRecipe(target, QStringLiteral("Changing %1").arg(round));
        });
        m.trigger("RecipeBook1");
        BookView book{m.form->recipeBook()};
        QTest::qWait(50);
        stop = true;
        replacer.join();
        // Written after the join, so no later round can overwrite it and the final name is
        // certain.
        saveRecipe(target, "Settled");
        QTRY_VERIFY_WITH_TIMEOUT(!book.window->loading() && names(book).contains("Settled"), 20000);
        // Still 3000: the replaced file is neither lost nor listed twice.
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|3000", "Many|3000"}));
        QCOMPARE(names(book).filter("Changing"), QStringList());
    }

    void hundredThousandFilesInOneCategory()
    {
        MainFixture m([](TestProgramDir& d) {
            QDir().mkpath(d.file("Big"));
            const QByteArray dir = QFile::encodeName(d.file("Big"));
            for (int i = 0; i < 100000; ++i) {
                const QByteArray path = dir + "/r" + QByteArray::number(i);
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
                QVERIFY(fd >= 0);
                // Padding to six digits makes 77777 "Dish 077777". Only that recipe has the word
                // searched for below.
                const QByteArray bytes = recipe::recipeBytes(
                    {.name = QStringLiteral("Dish %1").arg(i, 6, 10, QLatin1Char('0')),
                     .directions = i == 77777 ? QStringLiteral("saffron") : QString()});
                QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
                ::close(fd);
            }
        });
        m.show();
        m.trigger("RecipeBook1");
        BookView book{m.form->recipeBook()};
        // The window answers while it loads.
        QTest::keyClicks(book.field(), "saffron");
        QCOMPARE(book.field()->text(), QStringLiteral("saffron"));
        QTRY_VERIFY_WITH_TIMEOUT(!book.window->loading(), 120000);
        // The category counts ignore the search: they stay at 100000 while the list holds one
        // recipe.
        QCOMPARE(book.categoryRows(), QStringList({"All recipes|100000", "Big|100000"}));
        QCOMPARE(book.recipeRows(), QStringList({"Dish 077777|Big|"}));
        // Closing stops the work at once, loaded or not.
        QPointer<book::BookWindow> w = book.window;
        w->close();
        QTRY_VERIFY(!w);
        // Opened and closed with no wait between, so this close comes while the load has barely
        // begun.
        m.trigger("RecipeBook1");
        m.form->recipeBook()->close();
        QTRY_VERIFY(!m.form->recipeBook());
    }
};

QTEST_MAIN(TestBookFaults)
#include "test_bookfaults.moc"
