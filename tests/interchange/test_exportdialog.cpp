// The export dialog and the recipes it reads: files chosen, a format, the file written whole,
// and what the user is told.

#include "ExportTests.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "interchange/ExportDialog.h"
#include "interchange/JsonLdWriter.h"
#include "interchange/MealMasterWriter.h"
#include "recipe/RecipeFile.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace exporttests;
using interchange::ExportFormat;

namespace {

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

} // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT

    ScriptedDialogs dialogs;

private slots:
    void init() { dialogs.clear(); }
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
        const QString deeper = writeRecipe(dir.file("Breakfast/Old/Tea.txt"), tea().fields);
        const QString notRecipe = dir.file("notes.txt");
        writeBytes(notRecipe, QByteArray("\xef\xbb\xbf\xff\xfe not text", 14));
        const QString missing = dir.file("gone.txt");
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
        dialogs.answerSave(out);
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(dialog.exportChosen());
        const platform::FileDialogSpec saveDialog = dialogs.shown.at(0).file;
        QCOMPARE(saveDialog.title, QStringLiteral("Export Recipes"));
        QCOMPARE(saveDialog.fileName, QStringLiteral("Recipes.mmf"));
        QCOMPARE(saveDialog.filter, QStringLiteral("MealMaster Files (*.mmf)|*.mmf"));
        QCOMPARE(dialogs.messages(),
                 QStringList({"Information: 2 recipes exported to " + out + "."}));
        interchange::ExportRecipe teaAtTop = tea();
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
        dialog.addRecipes({a, junk});
        dialog.setFormat(ExportFormat::JsonLd);

        dialogs.answerSave(std::nullopt);
        QVERIFY(!dialog.exportChosen());
        QCOMPARE(dialogs.shown.at(0).file.fileName, QStringLiteral("Pancakes.json"));
        QCOMPARE(QDir(dir.path()).entryList({"*.json"}), QStringList());

        const QString missing = dir.file("no folder/x.json");
        dialogs.answerSave(missing);
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(!dialog.exportChosen());

        const QString out = dir.file("x.json");
        writeBytes(out, "old");
        dialogs.answerSave(out);
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(dialog.exportChosen());
        QCOMPARE(dialogs.messages(),
                 QStringList({"Error: Could not write " + missing + ": No such file or directory",
                              "Information: 1 recipe exported to " + out + ".\n\nNot exported:\n" +
                                  junk + " is not a recipe file."}));
        interchange::ExportRecipe expected = pancakes();
        expected.category.clear();
        QCOMPARE(readBytes(out), interchange::jsonLdDocument({expected}));
    }

    void nothingReadable()
    {
        TestProgramDir dir;
        const QString junk = dir.file("junk.txt");
        writeBytes(junk, QByteArray("\xef\xbb\xbf\xff", 4));
        interchange::ExportDialog dialog(dialogs, look, dir.path());
        dialog.addRecipes({junk});
        dialogs.answer(platform::Answer::Ok);
        QVERIFY(!dialog.exportChosen());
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
        QVERIFY(!remove->isEnabled());
        list->item(0)->setSelected(true);
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(dialog.recipes(), QStringList({b}));
    }
};

QTEST_MAIN(TestExportDialog)
#include "test_exportdialog.moc"
