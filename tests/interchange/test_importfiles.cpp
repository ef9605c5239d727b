// Imported recipes written as recipe files: the bytes Save writes, the name Save proposes, a
// free name instead of any file already there, the category chosen, and whole files only when
// the device fills up.

#include "Imported.h"
#include "TestEnv.h"

#include "interchange/ImportFiles.h"
#include "platform/IoError.h"
#include "recipe/RecipeFile.h"

#include <QDir>
#include <cerrno>
#include <sys/stat.h>

using interchange::ImportedRecipe;
using interchange::ImportFiles;
using interchange::ImportPlace;

namespace {

// Runs ImportFiles against a real directory on disk. Each test makes its own TestProgramDir,
// builds recipes with named, passes them to write in a fixed order, and compares the returned
// paths and the files' contents with what is expected. Order matters, because a name taken by one
// write is no longer free for the next. The expected bytes come from recipe::recipeBytes on the
// same fields, so these tests check naming, placing and completeness, not the recipe format
// itself.
ImportedRecipe named(const QString& name, const QStringList& categories = {})
{
    ImportedRecipe r;
    r.fields.name = name;
    r.fields.ingredients = "1 c Flour\r\n2 Eggs";
    r.fields.directions = "Serves 4\r\nBeat.";
    r.categories = categories;
    return r;
}

// Hidden files are listed too, so a leftover with a dot name would show up. The result is sorted
// by name, so a list compared with it must be in that order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestImportFiles : public QObject
{
    Q_OBJECT
private slots:
    void eachRecipeIsAFileOfItsOwnAndNothingIsReplaced()
    {
        TestProgramDir dir;
        // Files already there: one of the user's, and one no one may write.
        writeBytes(dir.file("Pancakes.txt"), "the user's own pancakes");
        // The contents must go in before chmod takes the write permission away.
        writeBytes(dir.file("Waffles.txt"), "locked");
        ::chmod(QFile::encodeName(dir.file("Waffles.txt")).constData(), 0444);

        ImportFiles files(dir.path(), {});
        // A braced list is evaluated from left to right, so the second "Pancakes" already meets
        // "Pancakes (2).txt" and becomes number 3. The slash and the leading tilde each turn into
        // "-", and a name that already ends in ".txt" does not get the ending twice.
        const QStringList written = {
            files.write(named("Pancakes")), files.write(named("Pancakes")),
            files.write(named("Waffles")),  files.write(named("Soup/Stew")),
            files.write(named("Tea")),      files.write(named("~Gran.txt"))};
        QCOMPARE(written, QStringList({dir.file("Pancakes (2).txt"), dir.file("Pancakes (3).txt"),
                                       dir.file("Waffles (2).txt"), dir.file("Soup-Stew.txt"),
                                       dir.file("Tea.txt"), dir.file("-Gran.txt")}));
        QCOMPARE(readBytes(dir.file("Pancakes.txt")), QByteArray("the user's own pancakes"));
        QCOMPARE(readBytes(dir.file("Waffles.txt")), QByteArray("locked"));
        // The number belongs to the file name alone: the contents are those of a recipe still
        // named "Pancakes".
        QCOMPARE(readBytes(dir.file("Pancakes (3).txt")),
                 recipe::recipeBytes(named("Pancakes").fields));
        QCOMPARE(readBytes(dir.file("Soup-Stew.txt")),
                 recipe::recipeBytes(named("Soup/Stew").fields));
        // Two files were there before and six were written, so eight names show that nothing else
        // was created.
        QCOMPARE(filesIn(dir.path()),
                 QStringList({"-Gran.txt", "Pancakes (2).txt", "Pancakes (3).txt", "Pancakes.txt",
                              "Soup-Stew.txt", "Tea.txt", "Waffles (2).txt", "Waffles.txt"}));
    }

    void aNameThatTakesEveryNumberFindsTheNextFreeOne()
    {
        TestProgramDir dir;
        writeBytes(dir.file("Tea.txt"), "1");
        writeBytes(dir.file("Tea (2).txt"), "2");
        writeBytes(dir.file("Tea (4).txt"), "4");
        ImportFiles files(dir.path(), {});
        // Numbers 1, 2 and 4 are taken, so the gap at 3 is filled first; the next write then
        // passes over 4 and gets 5.
        QCOMPARE(files.write(named("Tea")), dir.file("Tea (3).txt"));
        QCOMPARE(files.write(named("Tea")), dir.file("Tea (5).txt"));
        QCOMPARE(readBytes(dir.file("Tea (4).txt")), QByteArray("4"));
    }

    void aLongNameIsCutToWhatTheFileSystemHolds()
    {
        TestProgramDir dir;
        // 200 two-byte letters: 400 bytes, more than a file name may have.
        const QString name(200, QChar(0xE9));
        ImportFiles files(dir.path(), {});
        const QString first = files.write(named(name));
        const QString second = files.write(named(name));
        // 125 letters and ".txt" make 254 bytes; " (2).txt" takes the room of two letters more.
        QCOMPARE(first, dir.file(QString(125, QChar(0xE9)) + ".txt"));
        // 123 letters are 246 bytes and " (2).txt" is 8, again 254; a 124th letter would make 256.
        // The number is never what gets cut.
        QCOMPARE(second, dir.file(QString(123, QChar(0xE9)) + " (2).txt"));
        QCOMPARE(readBytes(first), recipe::recipeBytes(named(name).fields));
    }

    void recipesGoToTheChosenCategory_data()
    {
        // The kind travels as an int, which a test table can hold without a metatype declared for
        // the enum.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected"); // paths under the program directory

        QTest::newRow("program directory") << int(ImportPlace::Kind::ProgramDir) << QString()
                                           << QStringList({"Soup.txt", "Rolls.txt", "Tea.txt"});
        QTest::newRow("a new category")
            << int(ImportPlace::Kind::Category) << "Imported"
            << QStringList({"Imported/Soup.txt", "Imported/Rolls.txt", "Imported/Tea.txt"});
        QTest::newRow("an existing category")
            << int(ImportPlace::Kind::Category) << "Old"
            << QStringList({"Old/Soup.txt", "Old/Rolls.txt", "Old/Tea.txt"});
        // Of "Soups" and "Winter" the first is used. "Breads/Rolls" becomes one folder, not two
        // nested ones, and ".." names no folder, so Tea stays in the program directory instead of
        // landing above it.
        QTest::newRow("the file's own categories")
            << int(ImportPlace::Kind::OwnCategories) << QString()
            << QStringList({"Soups/Soup.txt", "Breads-Rolls/Rolls.txt", "Tea.txt"});
    }

    void recipesGoToTheChosenCategory()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        TestProgramDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Old"));
        writeBytes(dir.file("Old/Other.txt"), "kept");
        ImportFiles files(dir.path(), {ImportPlace::Kind(kind), category});
        QStringList written;
        for (const ImportedRecipe& r : {named("Soup", {"Soups", "Winter"}),
                                        named("Rolls", {"Breads/Rolls"}), named("Tea", {".."})})
            written << QDir(dir.path()).relativeFilePath(files.write(r));
        QCOMPARE(written, expected);
        QCOMPARE(readBytes(dir.file("Old/Other.txt")), QByteArray("kept"));
    }

    void aFullDeviceLeavesOnlyWholeFiles()
    {
        TestProgramDir dir;
        const QString folder = dir.file("full");
        FullDir full(folder, 64 * 1024);
        if (!full.ok())
            QSKIP(qPrintable(full.why()));
        ImportFiles files(folder, {});
        // Files of 20 KiB fill the small device; the last, of 100 KiB, passes the file size
        // limit that stands in for it when the test cannot mount one.
        ImportedRecipe small = named("Big");
        small.fields.directions = QString(20 * 1024, 'x');
        ImportedRecipe big = small;
        big.fields.directions = QString(100 * 1024, 'x');
        QStringList written;
        QString error;
        try {
            // On a mounted 64 KiB device the fourth small file fails at the latest, since four
            // need 80 KiB. Under a file size limit the nine small ones fit and the tenth, big one
            // fails. Either way write throws, and the names gathered so far are the files that
            // were finished.
            for (int i = 0; i < 10; ++i)
                written << QFileInfo(files.write(i < 9 ? small : big)).fileName();
        } catch (const platform::IoError& e) {
            error = e.text();
        }
        QCOMPARE(error,
                 full.mounted() ? platform::systemText(ENOSPC) : platform::systemText(EFBIG));
        // Without this the loop over the written files could pass without checking one.
        QVERIFY(!written.isEmpty());
        // Writing order is not name order: "Big.txt" comes first, but "Big (2).txt" sorts before
        // it because a space precedes a dot.
        written.sort();
        QCOMPARE(filesIn(folder), written); // no part of a file, no temporary, left behind
        for (const QString& f : written)
            QCOMPARE(readBytes(folder + "/" + f), recipe::recipeBytes(small.fields));
    }
};

QTEST_GUILESS_MAIN(TestImportFiles)
#include "test_importfiles.moc"
