// The export dialog and the recipes it reads: files chosen, a format, the file written whole,
// and what the user is told.

#include "ExportTests.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "interchange/ExportDialog.h"
#include "interchange/ExportJob.h"
#include "interchange/JsonLdWriter.h"
#include "interchange/MealMasterWriter.h"
#include "platform/IoError.h"
#include "recipe/RecipeFile.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace exporttests;
using interchange::ExportFormat;

Q_DECLARE_METATYPE(interchange::ExportFormat)

namespace {

// Missing parent folders are made first, so a test can name a category folder that does not exist
// yet.
QString writeRecipe(const QString& path, const recipe::RecipeFields& fields)
{
    QDir().mkpath(QFileInfo(path).path());
    writeBytes(path, recipe::recipeBytes(fields));
    return path;
}

interchange::PdfLook look()
{
    return {};
}

// Presses Export and waits for the export to end: true once the file is written.
bool exportAndWait(interchange::ExportDialog& dialog)
{
    // The spy must exist before the export starts. wait() counts only signals that arrive while it
    // runs, so this relies on the export ending from the event loop and not inside exportChosen().
    // False means that the export failed or that 60 seconds passed without an end.
    QSignalSpy ended(&dialog, &interchange::ExportDialog::exportEnded);
    dialog.exportChosen();
    if (!ended.wait(60000))
        return false;
    return ended.first().first().toBool();
}

// A thousand recipes in the category "Soups", and their files in the order listed.
struct Thousand
{
    QStringList paths;
    QList<interchange::ExportRecipe> recipes;
};

Thousand thousandRecipes(const TestProgramDir& dir)
{
    Thousand out;
    for (int i = 0; i < 1000; ++i) {
        interchange::ExportRecipe r;
        // Padding to four digits makes name order equal number order: 42 gives "Soup 0042".
        r.fields.name = QStringLiteral("Soup %1").arg(i, 4, 10, QLatin1Char('0'));
        r.fields.ingredients = QStringLiteral("%1 carrots\r\nWater").arg(i);
        // The minutes run from 10 to 99 and then start over: 89 gives 99, 90 gives 10 again.
        r.fields.directions = QStringLiteral("Simmer for %1 minutes.").arg(i % 90 + 10);
        r.category = QStringLiteral("Soups");
        // A loaded recipe gets its category from this folder name, so it has to match the category
        // set above or the full export would differ from the expected bytes.
        out.paths << writeRecipe(dir.file("Soups/" + r.fields.name + ".txt"), r.fields);
        out.recipes << r;
    }
    return out;
}

// Every name in a folder, hidden ones too.
QStringList everythingIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The sort goes by character code, so capitals come first: Recipes.mmf stands before
    // notes.txt. Expected lists must follow that order.
    names.sort();
    return names;
}

} // namespace

// The slots share one dialogs object, which stands in for the user: a test queues answers, runs
// the export dialog and then compares what was shown. Answers are queued before the export starts,
// the save dialog's first and then the closing message's.
class TestExportDialog : public QObject
{
    Q_OBJECT

    ScriptedDialogs dialogs;

private slots:
    void init() { dialogs.clear(); }
    // Runs after each test. A dialog that was not expected fails the test, and so does a queued
    // answer left unused, so a test must queue exactly the answers its dialogs take.
    void cleanup()
    {
        QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join('\n')));
        QCOMPARE(dialogs.pending(), 0);
    }

    // A recipe in a folder of the program directory is filed under that category; the files
    // that are no recipe are named.
    void readsRecipesAndTheirCategories()
    {
        TestProgramDir dir;
        QTemporaryDir elsewhere;
        const QString inCategory =
            writeRecipe(dir.file("Breakfast/Pancakes.txt"), pancakes().fields);
        const QString atTop = writeRecipe(dir.file("Tea.txt"), tea().fields);
        const QString outside = writeRecipe(elsewhere.filePath("Tea.txt"), tea().fields);
        // A recipe two folders down gets no category, neither Breakfast nor Old.
        const QString deeper = writeRecipe(dir.file("Breakfast/Old/Tea.txt"), tea().fields);
        const QString notRecipe = dir.file("notes.txt");
        // A UTF-8 byte order mark followed by bytes that UTF-8 cannot contain: the file can be
        // read, but it is no recipe.
        writeBytes(notRecipe, QByteArray("\xef\xbb\xbf\xff\xfe not text", 14));
        const QString missing = dir.file("gone.txt");
        // Three of the seven paths fail, each for a different reason, and loading goes on past
        // them. Recipes and problems both keep the order of the paths.
        const interchange::LoadedRecipes loaded = interchange::loadRecipes(
            {inCategory, atTop, outside, deeper, notRecipe, missing, dir.path()}, dir.path());
        QStringList seen;
        for (const interchange::ExportRecipe& r : loaded.recipes)
            seen << r.fields.name + QStringLiteral(" in '") + r.category + QLatin1Char('\'');
        QCOMPARE(seen,
                 QStringList({"Pancakes in 'Breakfast'", "Tea in ''", "Tea in ''", "Tea in ''"}));
        QCOMPARE(loaded.recipes.first().fields, pancakes().fields);
        QCOMPARE(loaded.problems,
                 QStringList({notRecipe + " is not a recipe file.",
                              missing + " could not be read: No such file or directory",
                              dir.path() + " could not be read: it is a folder"}));
    }

    void exportsTheChosenRecipes()
    {
        TestProgramDir dir;
        const QString a = writeRecipe(dir.file("Breakfast/Pancakes.txt"), pancakes().fields);
        const QString b = writeRecipe(dir.file("Tea.txt"), tea().fields);
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        auto* exportButton = dialog.findChild<QPushButton*>(QStringLiteral("ExportButton"));
        QVERIFY(!exportButton->isEnabled());
        // The second a is dropped and the first keeps its place, so the file is exported once.
        dialog.addRecipes({a, b, a});
        QCOMPARE(dialog.recipes(), QStringList({a, b}));
        QVERIFY(exportButton->isEnabled());
        QStringList formats;
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("Format"));
        for (int i = 0; i < combo->count(); ++i)
            formats << combo->itemText(i);
        QCOMPARE(formats,
                 QStringList({"MealMaster (.mmf)", "Schema.org JSON-LD (.json)", "Web page (.html)",
                              "Plain text (.txt)", "PDF, laid out as printed (.pdf)"}));

        const QString out = dir.file("all.mmf");
        // The save dialog comes first, then the message that the export is done; shown.at(0) below
        // relies on that order.
        dialogs.answerSave(out);
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(exportAndWait(dialog));
        const platform::FileDialogSpec saveDialog = dialogs.shown.at(0).file;
        QCOMPARE(saveDialog.title, QStringLiteral("Export Recipes"));
        // With more than one recipe the proposed name is Recipes. The test chose no format, so the
        // extension shows that MealMaster is preset.
        QCOMPARE(saveDialog.fileName, QStringLiteral("Recipes.mmf"));
        QCOMPARE(saveDialog.filter, QStringLiteral("MealMaster Files (*.mmf)|*.mmf"));
        QCOMPARE(dialogs.messages(),
                 QStringList({"Information: 2 recipes exported to " + out + "."}));
        interchange::ExportRecipe teaAtTop = tea();
        // MealMaster recipes follow one another with nothing between, since each ends with its own
        // closing line. Tea.txt lies in no category folder, so tea() matches as it is.
        QCOMPARE(readBytes(out), interchange::mealMasterRecipe(pancakes()) +
                                     interchange::mealMasterRecipe(teaAtTop));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // One recipe is proposed under its own name; a file that is no recipe is named in the
    // summary; cancelled, nothing is written and the dialog stays; a file that cannot be made
    // is named with the system's reason.
    void proposalsSummariesAndFailures()
    {
        TestProgramDir dir;
        const QString a = writeRecipe(dir.file("Pancakes.txt"), pancakes().fields);
        const QString junk = dir.file("junk.txt");
        writeBytes(junk, QByteArray("\xef\xbb\xbf\xff", 4));
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        // Two files are listed but one can be read, and the proposed name goes by the recipes
        // read: Pancakes.json, not Recipes.json. The same dialog runs three exports in a row, so
        // each failure has to leave it ready for another try.
        dialog.addRecipes({a, junk});
        dialog.setFormat(ExportFormat::JsonLd);

        dialogs.answerSave(std::nullopt);
        QVERIFY(!exportAndWait(dialog));
        QCOMPARE(dialogs.shown.at(0).file.fileName, QStringLiteral("Pancakes.json"));
        QCOMPARE(QDir(dir.path()).entryList({"*.json"}), QStringList());

        const QString missing = dir.file("no folder/x.json");
        dialogs.answerSave(missing);
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(!exportAndWait(dialog));

        const QString out = dir.file("x.json");
        writeBytes(out, "old");
        dialogs.answerSave(out);
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(exportAndWait(dialog));
        // Three runs give two messages: the cancelled one says nothing, and the failed one gives
        // the write error without mentioning the unreadable file.
        QCOMPARE(dialogs.messages(),
                 QStringList({"Error: Could not write " + missing + ": No such file or directory",
                              "Information: 1 recipe exported to " + out + ".\n\nNot exported:\n" +
                                  junk + " is not a recipe file."}));
        // The file lies directly in the program directory, so the loaded recipe has no category,
        // unlike pancakes().
        interchange::ExportRecipe expected = pancakes();
        expected.category.clear();
        QCOMPARE(readBytes(out), interchange::jsonLdDocument({expected}));
    }

    // Cancel pressed halfway through reading the files or writing the file: no file is left,
    // whole or in part, and the file that was there stays as it was.
    void aCancelledExportLeavesNoFile_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("reading") << ExportFormat::MealMaster << false;
        QTest::newRow("MealMaster") << ExportFormat::MealMaster << true;
        QTest::newRow("text") << ExportFormat::Text << true;
        QTest::newRow("PDF") << ExportFormat::Pdf << true;
    }
    void aCancelledExportLeavesNoFile()
    {
        QFETCH(ExportFormat, format);
        QFETCH(bool, whileWriting);
        TestProgramDir dir;
        const Thousand thousand = thousandRecipes(dir);
        QTemporaryDir folder;
        const QString out = folder.filePath("Recipes." + interchange::formatInfo(format).extension);
        writeBytes(out, "what was there before\n");
        writeBytes(folder.filePath("notes.txt"), "notes\n");
        // Cancelling while files are read ends the export before the save dialog, so queued
        // answers would stay unused and fail cleanup().
        if (whileWriting) {
            dialogs.answerSave(out);
            dialogs.answer(platform::Answer::Ok);
        }
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        dialog.addRecipes(thousand.paths);
        dialog.setFormat(format);
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"));
        auto* job = dialog.findChild<interchange::ExportJob*>();
        QVERIFY(job);
        // -1 means that no click was made yet; steps keeps the total reported at the click, for
        // the check that the export was still under way.
        int cancelledAt = -1;
        int steps = 0;
        // Cancel as the bar passes half way, as a user would press it.
        connect(job, &interchange::ExportJob::progress, cancel, [&](int done, int total) {
            // The save dialog comes between reading and writing, so once anything has been shown
            // the progress belongs to the writing.
            const bool writing = !dialogs.shown.isEmpty();
            // With a total of 1000 the click comes at the first report of 500 or more. cancelledAt
            // is set before the click, so later reports do not click again.
            if (cancelledAt < 0 && writing == whileWriting && 2 * done >= total) {
                cancelledAt = done;
                steps = total;
                cancel->click();
            }
        });
        // finished is watched instead of exportEnded because a cancelled export closes the dialog
        // as rejected.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.exportChosen();
        QVERIFY(finished.wait(120000));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY2(cancelledAt >= 0, "no progress was shown");
        // A click at the very last step would not prove that a running export can be stopped.
        QVERIFY2(cancelledAt < steps, qPrintable(QString::number(cancelledAt)));
        QCOMPARE(dialogs.messages(),
                 whileWriting ? QStringList({"Information: The export was cancelled: nothing was "
                                             "written to " +
                                             out + "."})
                              : QStringList());
        QCOMPARE(
            everythingIn(folder.path()),
            QStringList({"Recipes." + interchange::formatInfo(format).extension, "notes.txt"}));
        QCOMPARE(readBytes(out), QByteArray("what was there before\n"));
        QCOMPARE(readBytes(folder.filePath("notes.txt")), QByteArray("notes\n"));
    }

    // The same thousand recipes exported to the end: every one, in order, and nothing else.
    void aFullExportHoldsEveryRecipe()
    {
        TestProgramDir dir;
        const Thousand thousand = thousandRecipes(dir);
        QTemporaryDir folder;
        const QString out = folder.filePath("Recipes.mmf");
        writeBytes(out, "what was there before\n");
        dialogs.answerSave(out);
        dialogs.answer(platform::Answer::Ok);
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        dialog.addRecipes(thousand.paths);
        QSignalSpy progress(dialog.findChild<interchange::ExportJob*>(),
                            &interchange::ExportJob::progress);
        QVERIFY(exportAndWait(dialog));
        QCOMPARE(dialogs.messages(),
                 QStringList({"Information: 1000 recipes exported to " + out + "."}));
        // The expected bytes come from the recipes in memory, not from the files, so a mistake in
        // reading or in the category would show too.
        QByteArray expected;
        for (const interchange::ExportRecipe& r : thousand.recipes)
            expected += interchange::mealMasterRecipe(r);
        QCOMPARE(readBytes(out), expected);
        QCOMPARE(everythingIn(folder.path()), QStringList({"Recipes.mmf"}));
        QVERIFY(!progress.isEmpty());
    }

    // A device that fills up while the file is written: the system's reason, no part of the
    // file left, the dialog still open to try elsewhere.
    void aDeviceFullHalfwaySaysWhyAndLeavesNoFile()
    {
        TestProgramDir dir;
        const Thousand thousand = thousandRecipes(dir);
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("full");
        FullDir full(folder, 64 * 1024); // the export takes about ten times that
        if (!full.ok())
            QSKIP(qPrintable(full.why()));
        const QString out = folder + "/Recipes.mmf";
        dialogs.answerSave(out);
        dialogs.answer(platform::Answer::Ok);
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        dialog.addRecipes(thousand.paths);
        // isVisible() at the end can only be true for a dialog that was shown; the other tests
        // work on a hidden one.
        dialog.show();
        QVERIFY(!exportAndWait(dialog));
        // A mounted folder runs out of space, which gives ENOSPC. Without a mount the write fails
        // with EFBIG, the error for a file over the size limit.
        const QString reason =
            full.mounted() ? platform::systemText(ENOSPC) : platform::systemText(EFBIG);
        QCOMPARE(dialogs.messages(),
                 QStringList({"Error: Could not write " + out + ": " + reason}));
        QCOMPARE(everythingIn(folder), QStringList());
        QVERIFY(dialog.isVisible());
    }

    void nothingReadable()
    {
        TestProgramDir dir;
        const QString junk = dir.file("junk.txt");
        writeBytes(junk, QByteArray("\xef\xbb\xbf\xff", 4));
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        dialog.addRecipes({junk});
        // One answer, for the error: the save dialog must not appear when no recipe could be read.
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(!exportAndWait(dialog));
        QCOMPARE(dialogs.messages(), QStringList({"Error: No recipe could be read:\n" + junk +
                                                  " is not a recipe file."}));
    }

    void removeTakesTheSelectedOff()
    {
        TestProgramDir dir;
        const QString a = writeRecipe(dir.file("A.txt"), pancakes().fields);
        const QString b = writeRecipe(dir.file("B.txt"), tea().fields);
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        dialog.addRecipes({a, b});
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("Recipes"));
        auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("RemoveRecipes"));
        // Nothing is selected after adding, so the button starts disabled and then follows the
        // selection.
        QVERIFY(!remove->isEnabled());
        list->item(0)->setSelected(true);
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(dialog.recipes(), QStringList({b}));
    }
};

QTEST_MAIN(TestExportDialog)
#include "test_exportdialog.moc"
