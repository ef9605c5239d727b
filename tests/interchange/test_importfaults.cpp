// Import under faults, through the dialog: files far too large (a 1 GB archive, a 100 MB page),
// JSON nested 100,000 deep, an import cancelled halfway, a device that fills up halfway, and a
// name already taken by every recipe: a clear box each time, whole files only, nothing replaced.

#include "Imported.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "interchange/ImportDialog.h"
#include "platform/IoError.h"
#include "recipe/RecipeFile.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cerrno>

using interchange::ImportDialog;

namespace {

// Directions of `lines` lines of 1,000 letters each, as the reader joins them.
QByteArray longLines(int lines)
{
    // Each line ends in CRLF and the two blanks that indent the next one. These 4 bytes are cut
    // from the last line, so 20 lines make 20 * 1004 - 4 = 20076 bytes.
    return (QByteArray(1000, 'x') + "\r\n  ").repeated(lines).chopped(4);
}
QString joined(int lines)
{
    // The reader puts one blank between lines, so the same 20 lines come out as 20 * 1001 - 1 =
    // 20019 letters and blanks.
    return (QString(1000, 'x') + ' ').repeated(lines).chopped(1);
}

// The number in the title makes each recipe's file name predictable: mm(7) ends up as "Dish
// 7.txt". The two blanks before the directions match the indent that longLines() gives the lines
// after the first.
QByteArray mm(int i, const QByteArray& directions = "Mix well.")
{
    return "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n      Title: Dish " +
           QByteArray::number(i) + "\r\n\r\n      1 c  Flour\r\n\r\n  " + directions +
           "\r\nMMMMM\r\n";
}

// What mm() with the same number should be read as. The records have no servings line, so the
// directions begin without one.
recipe::RecipeFields fieldsOf(int i, const QString& directions = QStringLiteral("Mix well."))
{
    return {.name = QStringLiteral("Dish %1").arg(i),
            .ingredients = "1 c Flour",
            .directions = directions};
}

// A dialog with its files read; the list's length once reading ended.
int readInto(ImportDialog& dialog, const QStringList& files)
{
    QSignalSpy ended(&dialog, &ImportDialog::readingEnded);
    dialog.readFiles(files);
    // -1 is no possible row count, so a reading that never ends fails the caller's comparison.
    if (!ended.wait(60000))
        return -1;
    return dialog.findChild<QTreeWidget*>("RecipeList")->topLevelItemCount();
}

void importAll(ImportDialog& dialog)
{
    // The import goes on after the click, so callers make their spy on finished() first and wait
    // for it afterwards.
    dialog.findChild<QPushButton*>("ImportButton")->click();
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so that a half-written file left under a dotted name would be
    // noticed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestImportFaults : public QObject
{
    Q_OBJECT
private slots:
    // A size above 0 makes a sparse file that begins with the bytes given, which tests a huge file
    // without writing it out. With size 0 the bytes are the whole file.
    void filesTooLargeOrTooDeepAreRefusedWithAReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size"); // a sparse file of this size beginning with, or
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("box");
        QTest::newRow("a 1 GB archive")
            << "huge.mmf" << (qint64(1) << 30) << mm(1)
            << "Error: huge.mmf is larger than 512 MB, more than a recipe file holds; it is not "
               "read.";
        QTest::newRow("a 100 MB page")
            << "page.html" << qint64(100) * 1024 * 1024 << QByteArray("<!DOCTYPE html><html>")
            << "Error: page.html is larger than 64 MB, more than a recipe file holds; it is not "
               "read.";
        // 20 MB is below the 64 MB allowed for a page's file but above the 8 MB allowed for the
        // page itself, so this row reaches the second limit and its different message.
        QTest::newRow("a 20 MB page")
            << "page.html" << qint64(0)
            << "<!DOCTYPE html><html><body>" + QByteArray(20 * 1024 * 1024, 'x')
            << "Error: page.html: The page is larger than 8 MB, more than a recipe page holds; it "
               "is not read.";
        // Each bracket is one byte and opens one level, so byte 1025 is the 1025th level: the
        // reader gives up there and does not go down all 100,000.
        QTest::newRow("JSON nested 100,000 deep")
            << "deep.json" << qint64(0)
            << QByteArray("[").repeated(100000) + QByteArray("]").repeated(100000)
            << "Error: deep.json: The JSON is not well-formed at byte 1025: too deeply nested "
               "document.";
    }

    void filesTooLargeOrTooDeepAreRefusedWithAReason()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, box);
        TestProgramDir dir;
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath(name);
        if (size > 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(bytes) > 0);
            // Resized after the write, so the first bytes are still those of the format and the
            // file is not refused for its contents.
            QVERIFY(f.resize(size)); // sparse: the rest reads as NULs
        } else {
            writeBytes(path, bytes);
        }
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Answer::Ok);
        ImportDialog dialog(dialogs, dir.path());
        QCOMPARE(readInto(dialog, {path}), 0);
        QCOMPARE(dialogs.messages(), QStringList({box}));
        // No box may have come up besides the one expected.
        QVERIFY(dialogs.unexpected.isEmpty());
    }

    void aCancelledImportLeavesWholeFilesOnly()
    {
        TestProgramDir dir;
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath("many.mmf");
        QByteArray all;
        // Enough recipes that the cancel, pressed at the first progress, comes well before the
        // last one is written.
        constexpr int kMany = 5000;
        for (int i = 0; i < kMany; ++i)
            all += mm(i);
        writeBytes(path, all);
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Answer::Ok);
        ImportDialog dialog(dialogs, dir.path());
        QCOMPARE(readInto(dialog, {path}), kMany);
        auto* cancel = dialog.findChild<QPushButton*>("CancelButton");
        // Cancel as the first progress shows, as a user would press it.
        auto* job = dialog.findChild<interchange::ImportJob*>();
        QVERIFY(job);
        // The button is passed as context, so the lambda runs in its thread even if the job
        // reports from another. The check for done > 0 lets at least one recipe be written, and
        // the check for isHidden() keeps later reports from clicking a button that is gone.
        connect(job, &interchange::ImportJob::progress, cancel, [cancel](int done, int) {
            if (done > 0 && !cancel->isHidden())
                cancel->click();
        });
        QSignalSpy finished(&dialog, &QDialog::finished);
        importAll(dialog);
        QVERIFY(finished.wait(60000));
        QCOMPARE(dialogs.messages().size(), 1);
        const QString box = dialogs.messages().first();
        const QStringList written = filesIn(dir.path());
        // Neither none nor all may be written, or the import was not cancelled halfway.
        QVERIFY2(written.size() > 0 && written.size() < kMany, qPrintable(box));
        QCOMPARE(box, QStringLiteral("Information: The import was cancelled: %1 recipes of %2 "
                                     "imported.")
                          .arg(written.size())
                          .arg(kMany));
        for (const QString& f : written) {
            // Takes the number out of the file name: 5 letters for "Dish " and 4 for ".txt" are
            // left off, so "Dish 123.txt", 12 long, gives mid(5, 3), which is 123.
            const int n = f.mid(5, f.size() - 9).toInt();
            QCOMPARE(readBytes(dir.file(f)), recipe::recipeBytes(fieldsOf(n)));
        }
    }

    void aDeviceFullHalfwayStopsWithTheSystemsReason()
    {
        TestProgramDir dir;
        const QString folder = dir.file("full");
        // 64 KB hold three recipes of about 20 KB but not a fourth, so a device of that size fills
        // up partway through the six.
        FullDir full(folder, 64 * 1024);
        if (!full.ok())
            QSKIP(qPrintable(full.why()));
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath("big.mmf");
        // Recipes of 20 KB fill the small device; the last, of 100 KB, passes the file size
        // limit that stands in for it when the test cannot mount one.
        QByteArray all;
        for (int i = 0; i < 6; ++i)
            all += mm(i, longLines(i < 5 ? 20 : 100));
        writeBytes(path, all);
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Answer::Ok);
        ImportDialog dialog(dialogs, folder);
        QCOMPARE(readInto(dialog, {path}), 6);
        QSignalSpy finished(&dialog, &QDialog::finished);
        importAll(dialog);
        QVERIFY(finished.wait(60000));
        const QStringList written = filesIn(folder);
        QVERIFY(!written.isEmpty());
        // A full device and a passed file size limit give different system errors, so the expected
        // reason depends on which of the two FullDir could set up.
        const QString reason =
            full.mounted() ? platform::systemText(ENOSPC) : platform::systemText(EFBIG);
        // The recipes are written in order and numbered from 0, so the count of files is also the
        // number of the one that failed: with Dish 0 to Dish 2 written, the import stopped at
        // "Dish 3". A partial file left behind would upset this count.
        const int stoppedAt = written.size();
        QCOMPARE(dialogs.messages(),
                 QStringList({QStringLiteral("Error: The import stopped: \"Dish %1\" could not be "
                                             "written: %2. %3 recipes of 6 imported.")
                                  .arg(stoppedAt)
                                  .arg(reason)
                                  .arg(stoppedAt)}));
        // Each file counted has to be complete, down to the last of its 20 joined lines.
        for (int i = 0; i < stoppedAt; ++i)
            QCOMPARE(readBytes(folder + QStringLiteral("/Dish %1.txt").arg(i)),
                     recipe::recipeBytes(fieldsOf(i, joined(20))));
    }

    void aNameTakenByEveryRecipeReplacesNothing()
    {
        TestProgramDir dir;
        // Every name the import would choose first is taken already, with contents that no import
        // would write.
        for (int i = 0; i < 3; ++i)
            writeBytes(dir.file(QStringLiteral("Dish %1.txt").arg(i)), "the user's own");
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath("three.mmf");
        writeBytes(path, mm(0) + mm(1) + mm(2));
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Answer::Ok);
        ImportDialog dialog(dialogs, dir.path());
        QCOMPARE(readInto(dialog, {path}), 3);
        QSignalSpy finished(&dialog, &QDialog::finished);
        importAll(dialog);
        QVERIFY(finished.wait(60000));
        QCOMPARE(dialogs.messages(), QStringList({"Information: 3 recipes imported."}));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(readBytes(dir.file(QStringLiteral("Dish %1.txt").arg(i))),
                     QByteArray("the user's own"));
            // The number goes into the file name only; the recipe inside is still called "Dish 0"
            // and so on.
            QCOMPARE(readBytes(dir.file(QStringLiteral("Dish %1 (2).txt").arg(i))),
                     recipe::recipeBytes(fieldsOf(i)));
        }
    }
};

QTEST_MAIN(TestImportFaults)
#include "test_importfaults.moc"
