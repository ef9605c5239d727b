// File > Import Recipes... through the real dialog: files chosen, the recipes listed with their
// file and check boxes, a place chosen, the checked ones written as recipe files, the summary
// box; a file that is no recipe file; cancelling; files dropped on the main window and named on
// the command line.

#include "../book/BookTests.h"
#include "Imported.h"

#include "app/CommandLine.h"
#include "interchange/ImportDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using interchange::ImportDialog;

namespace {

// One MealMaster record of exactly nine lines, from the MMMMM header to the closing MMMMM. The
// line number expected in uncheckedRecipesStayOutAndNoFileIsReplaced() depends on that count.
QByteArray mm(const QByteArray& title, const QByteArray& category, const QByteArray& ingredient)
{
    return "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n      Title: " + title +
           "\r\n Categories: " + category + "\r\n   Servings: 2\r\n\r\n      1 c  " + ingredient +
           "\r\n\r\n  Mix well.\r\nMMMMM\r\n";
}

// The recipe that mm() should turn into: "Servings: 2" becomes a first line "Serves 2" in the
// directions. The category is no field here, as it decides the folder and not the contents.
recipe::RecipeFields fieldsOf(const QString& name, const QString& ingredient)
{
    return {
        .name = name, .ingredients = "1 c " + ingredient, .directions = "Serves 2\r\nMix well."};
}

// Three records, each in a category of its own, so that a test can tell from the folders where
// each recipe went. Together they take 27 lines.
const QByteArray kThree = mm("Barley Soup", "Soups", "Barley") + mm("Scones", "Breads", "Flour") +
                          mm("Tea", "Drinks", "Water");

// A view on the open dialog that does not own it, passed by value to the steps. It is of use only
// while the dialog exists.
struct DialogView
{
    ImportDialog* dialog;
    // Finds a widget by object name and type and returns null when there is none. The names in the
    // dialog are therefore part of what these tests rely on.
    template <typename T> T* get(const char* name) const
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    QTreeWidget* list() const { return get<QTreeWidget>("RecipeList"); }
    // click() does nothing on a disabled button, so the tests first wait until ImportButton is
    // enabled.
    void click(const char* name) const { get<QPushButton>(name)->click(); }
    // "checked|name|file|not taken over" per row.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = list()->topLevelItem(i);
            // All four values go into one arg() call, so a "%1" inside a recipe's name would not
            // be replaced in turn. A checked row of Tea reads "x|Tea|Winter.mmf|", with nothing
            // after the last bar when there is no remark.
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(r->checkState(0) == Qt::Checked ? "x" : " ", r->text(0), r->text(1),
                            r->text(2));
        }
        return out;
    }
    void choosePlace(const QString& text) const
    {
        QComboBox* box = get<QComboBox>("PlaceBox");
        const int i = box->findText(text);
        // findText() gives -1 for a text the box lacks. The check returns from this helper before
        // that index could clear the selection.
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
};

// Runs `steps` on the import dialog once it is up.
void onDialog(std::function<void(DialogView)> steps)
{
    // The steps are copied into the callback, as onDialog() returns before the dialog is up.
    // Whatever a test's steps capture by reference has to live until they have run.
    whenModal([steps](QWidget* w) {
        auto* d = qobject_cast<ImportDialog*>(w);
        QVERIFY2(d, "the import dialog is not the modal window");
        steps({d});
    });
}

} // namespace

// The dialog is modal, so most cases prepare everything first: the answers to the boxes, then the
// steps through onDialog(), then the trigger that opens the dialog. Results are compared once it
// has closed.
class TestImportDialog : public QObject
{
    Q_OBJECT
private slots:
    void bothFileMenusOfferImportAfterTheRecipeBook()
    {
        MainFixture m;
        for (const char* menu : {"File1", "File2"}) {
            const QList<QAction*> items = m.form->item(menu)->menu()->actions();
            QStringList names;
            for (QAction* a : items)
                names << a->objectName();
            // The menu's name is wrapped in a QByteArray so that the text is compared and not the
            // pointers.
            const qsizetype book =
                names.indexOf(QByteArray(menu) == "File1" ? "RecipeBook1" : "RecipeBook2");
            QVERIFY(book >= 0);
            // names and items run in step, so the index found in one holds for the other, and book
            // + 1 is the entry directly below the recipe book.
            QCOMPARE(items[book + 1]->text(), QStringLiteral("&Import Recipes..."));
            QVERIFY(items[book + 1]->isEnabled());
        }
    }

    void threeRecipesGoIntoANewCategoryAndTheBookFindsThem()
    {
        MainFixture m;
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("Winter.mmf");
        writeBytes(file, kThree);
        // The file dialog's answer is given ahead, because FilesButton asks for it while the
        // import dialog is already running.
        m.dialogs.answerOpenFiles({file});
        m.dialogs.answer(platform::Answer::Ok); // the summary
        QStringList rows;
        onDialog([&](DialogView v) {
            v.click("FilesButton");
            // Reading goes on after the click returns, so the row count is polled while events are
            // processed.
            QTRY_COMPARE(v.list()->topLevelItemCount(), 3);
            QTRY_VERIFY(v.get<QPushButton>("ImportButton")->isEnabled());
            // Taken while the dialog is open; the comparison comes after the trigger, when its
            // list can no longer be asked.
            rows = v.rows();
            QCOMPARE(v.get<QLabel>("StatusLabel")->text(),
                     QStringLiteral("3 recipes found in 1 file."));
            v.choosePlace(ImportDialog::newCategoryText());
            QVERIFY(v.get<QLineEdit>("NewCategoryEdit")->isEnabled());
            QTest::keyClicks(v.get<QLineEdit>("NewCategoryEdit"), "Imported");
            v.click("ImportButton");
        });
        m.trigger("ImportRecipes1");
        QCOMPARE(rows, QStringList({"x|Barley Soup|Winter.mmf|", "x|Scones|Winter.mmf|",
                                    "x|Tea|Winter.mmf|"}));
        QCOMPARE(m.dialogs.messages(), QStringList({"Information: 3 recipes imported."}));
        // All three lie in the new category, although the records name Soups, Breads and Drinks: a
        // chosen place overrides the categories in the file.
        QCOMPARE(QDir(m.dir.file("Imported")).entryList(QDir::Files, QDir::Name),
                 QStringList({"Barley Soup.txt", "Scones.txt", "Tea.txt"}));
        QCOMPARE(readBytes(m.dir.file("Imported/Scones.txt")),
                 recipe::recipeBytes(fieldsOf("Scones", "Flour")));

        const BookView book = openBook(m);
        QVERIFY(book.window);
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Barley Soup|Imported|", "Scones|Imported|", "Tea|Imported|"}));
        book.window->close();
    }

    void uncheckedRecipesStayOutAndNoFileIsReplaced()
    {
        // The user's own Tea.txt is put into Drinks while the fixture is set up, so its name is
        // taken before the import begins.
        MainFixture m([](TestProgramDir& dir) {
            QDir(dir.path()).mkdir("Drinks");
            writeBytes(dir.file("Drinks/Tea.txt"), "the user's own tea");
        });
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("Winter.mmf");
        writeBytes(file, kThree + mm("", "Soups", "Nothing"));
        m.dialogs.answerOpenFiles({file});
        m.dialogs.answer(platform::Answer::Ok);
        onDialog([&](DialogView v) {
            v.click("FilesButton");
            QTRY_VERIFY(v.get<QPushButton>("ImportButton")->isEnabled());
            v.list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked); // Scones
            v.choosePlace(ImportDialog::ownCategoriesText());
            v.click("ImportButton");
        });
        m.trigger("ImportRecipes1");
        // Of four records, Scones is unchecked and one has no title, which leaves 2 imported. Only
        // the one without a title counts as skipped; an unchecked recipe is not mentioned.
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Information: 2 recipes imported.\n\n1 skipped:\nWinter.mmf: The "
                              "recipe at line 28 has no title."}));
        QCOMPARE(readBytes(m.dir.file("Drinks/Tea.txt")), QByteArray("the user's own tea"));
        // The imported Tea gets " (2)" in its file name, while the name inside the file stays
        // "Tea".
        QCOMPARE(readBytes(m.dir.file("Drinks/Tea (2).txt")),
                 recipe::recipeBytes(fieldsOf("Tea", "Water")));
        QCOMPARE(readBytes(m.dir.file("Soups/Barley Soup.txt")),
                 recipe::recipeBytes(fieldsOf("Barley Soup", "Barley")));
        // A category whose only recipe was unchecked gets no folder.
        QVERIFY(!QFileInfo::exists(m.dir.file("Breads")));
    }

    void aFileOfNoFormatReadSaysWhichAreRead()
    {
        MainFixture m;
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("notes.txt");
        writeBytes(file, "Just a shopping list.\nEggs\n");
        m.dialogs.answerOpenFiles({file});
        m.dialogs.answer(platform::Answer::Ok);
        // Starts as true, so the check at the end also fails if the steps never ran.
        bool importEnabled = true;
        onDialog([&](DialogView v) {
            v.click("FilesButton");
            // No row will appear for this file, so the error box is what tells that the reading
            // has ended.
            QTRY_COMPARE(m.dialogs.messages().size(), 1);
            importEnabled = v.get<QPushButton>("ImportButton")->isEnabled();
            v.click("CloseButton");
        });
        m.trigger("ImportRecipes1");
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Error: notes.txt is not a recipe file Marjolet can import. Marjolet "
                              "imports MealMaster files (.mmf), MasterCook text exports (.mxp), "
                              "schema.org recipes in JSON-LD (.json) or in web pages (.html), "
                              "Gourmet XML (.grmt) and KRecipes XML (.kreml)."}));
        QVERIFY(!importEnabled);
        QCOMPARE(QDir(m.dir.path()).entryList({"*.txt"}, QDir::Files), QStringList());
    }

    void aBadNewCategoryNameIsRefused()
    {
        MainFixture m;
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("Winter.mmf");
        writeBytes(file, kThree);
        m.dialogs.answerOpenFiles({file});
        // The answers are listed in the order the boxes come: the refusal of "..", then the
        // summary after the corrected name.
        m.dialogs.answer(platform::Answer::Ok); // the refusal
        m.dialogs.answer(platform::Answer::Ok); // the summary
        onDialog([&](DialogView v) {
            v.click("FilesButton");
            QTRY_VERIFY(v.get<QPushButton>("ImportButton")->isEnabled());
            v.choosePlace(ImportDialog::newCategoryText());
            QTest::keyClicks(v.get<QLineEdit>("NewCategoryEdit"), "..");
            v.click("ImportButton");
            // A refused name must leave the dialog open, so that the user can correct it without
            // choosing the files again.
            QVERIFY(v.dialog->isVisible());
            // setText() replaces the refused text; further key clicks would have added to it and
            // given "..Fine".
            v.get<QLineEdit>("NewCategoryEdit")->setText("Fine");
            v.click("ImportButton");
        });
        m.trigger("ImportRecipes1");
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Error: A category's name may not be empty, \".\" or \"..\", and "
                              "may not hold \"/\" or a control character.",
                              "Information: 3 recipes imported."}));
        // Taken as a folder, ".." would have put Tea.txt beside the program's folder, so that
        // place is checked too.
        QVERIFY(!QFileInfo::exists(m.dir.file("../Tea.txt")));
        QCOMPARE(QDir(m.dir.file("Fine")).entryList(QDir::Files).size(), 3);
    }

    // Three files dropped together go three ways: Mine.txt opens in the main window, Winter.mmf
    // opens the import dialog, and notes.txt gets the error box of Open.
    void droppedFilesThatImportReadsGoToImport()
    {
        MainFixture m;
        m.show();
        QTemporaryDir elsewhere;
        const QString mmf = elsewhere.filePath("Winter.mmf");
        writeBytes(mmf, kThree);
        const QString recipeFile = elsewhere.filePath("Mine.txt");
        writeBytes(recipeFile, recipe::recipeBytes({.name = "Mine"}));
        const QString notes = elsewhere.filePath("notes.txt");
        writeBytes(notes, "Eggs\n");
        m.dialogs.answer(platform::Answer::Ok); // Open's box for the plain text file
        QStringList rows;
        onDialog([&](DialogView v) {
            // No button is clicked here: the dropped file has to be read without the user choosing
            // it again.
            QTRY_COMPARE(v.list()->topLevelItemCount(), 3);
            rows = v.rows();
            v.click("CloseButton");
        });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(recipeFile), QUrl::fromLocalFile(mmf),
                      QUrl::fromLocalFile(notes)});
        const QPoint at(m.form->width() / 2, m.form->height() / 2);
        // The events are sent by hand in the order Qt delivers them. The enter event has to be
        // accepted, since a window that refuses it would get no drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m.form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m.form.get(), &drop);
        // Polled, because the import dialog may come up only after the drop event has been
        // handled.
        QTRY_COMPARE(rows, QStringList({"x|Barley Soup|Winter.mmf|", "x|Scones|Winter.mmf|",
                                        "x|Tea|Winter.mmf|"}));
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Error: File cannot be opened!  Invalid format (it may not be an "
                              "MJL record)."}));
        // Mine.txt was opened in the window already there, not in a second one.
        QCOMPARE(m.windows(), 1);
        QCOMPARE(m.active()->Edit2->text(), QStringLiteral("Mine"));
    }

    void theCommandLineNamesFilesToImport()
    {
        // Names before --import are opened and those after it are imported. Relative names are
        // resolved against the folder given, so b.mmf becomes /home/cook/b.mmf, while /c/d.mxp
        // stays as it is.
        const app::CommandLine line = app::parseCommandLine(
            {"a.txt", "--import", "b.mmf", "/c/d.mxp"}, QStringLiteral("/home/cook"));
        QCOMPARE(line.action, app::CommandLine::Action::Run);
        QCOMPARE(line.files, QStringList({"/home/cook/a.txt"}));
        QCOMPARE(line.imports, QStringList({"/home/cook/b.mmf", "/c/d.mxp"}));
        // What a second start hands the running program splits back the same.
        QStringList open;
        QStringList imports;
        app::splitHandedOver(app::handedOver(line), open, imports);
        QCOMPARE(open, line.files);
        QCOMPARE(imports, line.imports);
    }
};

QTEST_MAIN(TestImportDialog)
#include "test_importdialog.moc"
