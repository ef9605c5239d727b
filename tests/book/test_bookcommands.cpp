// The book's list keeps the collection in order, through the real window: several recipes
// chosen with Shift, Ctrl and Ctrl+A, its context menu and keys, dragging onto a category, the
// status line, Undo, and recipe windows that follow their files.

#include "BookTests.h"

#include "conflicts/ConflictDialog.h"
#include "interchange/ExportDialog.h"
#include "recipe/RecipeFile.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>

namespace {

void fourRecipes(TestProgramDir& d)
{
    QDir().mkpath(d.file("Soups"));
    QDir().mkpath(d.file("Desserts"));
    QDir().mkpath(d.file("Empty"));
    saveRecipe(d.file("tea.txt"), "Tea", "Boil the water", "2001");
    saveRecipe(d.file("Soups/leek.txt"), "Leek soup", "Boil the leeks");
    saveRecipe(d.file("Desserts/flan.txt"), "Crème caramel", "Bake in a water bath");
    saveRecipe(d.file("Desserts/tart.txt"), "Apple tart", "Bake");
}

// Every file under the program directory but its settings, "name" relative to it.
QStringList recipeFiles(const TestProgramDir& d)
{
    QStringList out;
    QDirIterator it(d.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(d.path()).relativeFilePath(it.next());
        if (!rel.endsWith(QLatin1String(".ini")))
            out << rel;
    }
    out.sort();
    return out;
}

QString recipeName(const QString& path)
{
    recipe::RecipeFields fields;
    if (recipe::parseRecipe(readBytes(path), fields) != recipe::ReadOutcome::Loaded)
        return QStringLiteral("(not a recipe)");
    return fields.name;
}

// Catches what Show in File Manager hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestBookCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir home_;

    static QStatusBar* statusLine(const BookView& book)
    {
        return book.window->findChild<QStatusBar*>("StatusLine");
    }
    static QAction* command(const BookView& book, const char* name)
    {
        return book.recipes()->findChild<QAction*>(QLatin1String(name));
    }
    static int rowOf(const BookView& book, const QString& name)
    {
        const QAbstractItemModel* m = book.recipes()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data().toString() == name)
                return r;
        }
        return -1;
    }
    // The file of the row named `name`, as its tooltip shows it.
    static QString pathOf(const BookView& book, const QString& name)
    {
        const int row = rowOf(book, name);
        return row < 0 ? QString()
                       : book.recipes()->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }
    static void click(const BookView& book, int row, Qt::KeyboardModifiers keys = {})
    {
        const QRect rect = book.recipes()->visualRect(book.recipes()->model()->index(row, 0));
        QTest::mouseClick(book.recipes()->viewport(), Qt::LeftButton, keys, rect.center());
    }
    // Drags the chosen recipes onto the category row named `category` (none: below the rows):
    // whether the list accepted the drop there.
    static bool dragChosenOnto(const BookView& book, const QString& category)
    {
        QWidget* target = book.categories()->viewport();
        QPoint at(10, target->height() - 3);
        if (!category.isEmpty()) {
            const auto found = book.categories()->findItems(category, Qt::MatchExactly);
            if (found.isEmpty())
                return false;
            at = book.categories()->visualItemRect(found.first()).center();
        }
        std::unique_ptr<QMimeData> data(
            book.recipes()->model()->mimeData(book.recipes()->selectionModel()->selectedRows(0)));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

private slots:
    void initTestCase()
    {
        // Move to Trash uses the desktop's trash in HOME.
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        qunsetenv("XDG_DATA_HOME");
    }

    // The context menu and its keys, enabled once a recipe is chosen; Undo once there is
    // something to undo.
    void theListsCommands()
    {
        MainFixture m(fourRecipes);
        BookView book = openBook(m);
        QVERIFY(book.window);
        QCOMPARE(book.recipes()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList menu;
        for (QAction* a : book.recipes()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-")
                                      : a->text() + '|' + a->shortcut().toString());
        QCOMPARE(menu, QStringList({"Open|Return", "Move to Category...|", "Rename...|F2",
                                    "Duplicate|", "Move to Trash|Del", "Show in File Manager|",
                                    "Export Recipes...|", "Add to Shopping List|",
                                    "Resolve Conflict...|", "-", "Undo|Ctrl+Z"}));
        book.recipes()->setFocus();
        book.recipes()->clearSelection();
        book.recipes()->setCurrentIndex({});
        QVERIFY(!command(book, "TrashRecipes")->isEnabled());
        QVERIFY(!command(book, "UndoInBook")->isEnabled());
        QTest::keyClick(book.recipes(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(book.recipes()->selectionModel()->selectedRows().size(), 4);
        QVERIFY(command(book, "TrashRecipes")->isEnabled());
        QVERIFY(!command(book, "UndoInBook")->isEnabled());

        // Export Recipes... opens the export dialog with the chosen recipes listed.
        QStringList listed;
        QTimer::singleShot(0, [&listed] {
            auto* dialog =
                qobject_cast<interchange::ExportDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            listed = dialog->recipes();
            dialog->reject();
        });
        command(book, "ExportChosen")->trigger();
        QCOMPARE(listed,
                 QStringList({m.dir.file("Desserts/tart.txt"), m.dir.file("Desserts/flan.txt"),
                              m.dir.file("Soups/leek.txt"), m.dir.file("tea.txt")}));
    }

    // Three recipes chosen with a click and a Shift-click, dragged onto a category: there they
    // are, and the status line says so. Dragged onto "All recipes": in the program directory.
    // Ctrl+Z puts them back.
    void dragOntoACategory()
    {
        MainFixture m(fourRecipes);
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        QCOMPARE(book.recipeRows(), QStringList({"Apple tart|Desserts|", "Crème caramel|Desserts|",
                                                 "Leek soup|Soups|", "Tea||2001"}));
        click(book, 1);
        click(book, 3, Qt::ShiftModifier);
        QCOMPARE(book.recipes()->selectionModel()->selectedRows().size(), 3);
        // Not onto the empty room below the categories.
        QVERIFY(!dragChosenOnto(book, QString()));
        QVERIFY(dragChosenOnto(book, "Empty"));
        QCOMPARE(statusLine(book)->currentMessage(), QStringLiteral("Moved 3 recipes to Empty."));
        QCOMPARE(recipeFiles(m.dir), QStringList({"Desserts/tart.txt", "Empty/flan.txt",
                                                  "Empty/leek.txt", "Empty/tea.txt"}));
        QTRY_COMPARE(book.categoryRows(),
                     QStringList({"All recipes|4", "Desserts|1", "Empty|3", "Soups|0"}));
        book.choose("Empty");
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Crème caramel|Empty|", "Leek soup|Empty|", "Tea|Empty|2001"}));

        // Ctrl and a click add one more; onto "All recipes".
        book.choose("All recipes");
        QTRY_COMPARE(book.recipes()->model()->rowCount(), 4);
        click(book, rowOf(book, "Tea"));
        click(book, rowOf(book, "Apple tart"), Qt::ControlModifier);
        QVERIFY(dragChosenOnto(book, "All recipes"));
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Moved 2 recipes to All recipes."));
        QCOMPARE(recipeFiles(m.dir),
                 QStringList({"Empty/flan.txt", "Empty/leek.txt", "tart.txt", "tea.txt"}));

        book.recipes()->setFocus();
        QTest::keyClick(book.recipes(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(statusLine(book)->currentMessage(), QStringLiteral("Undo: 2 recipes moved back."));
        QCOMPARE(recipeFiles(m.dir), QStringList({"Desserts/tart.txt", "Empty/flan.txt",
                                                  "Empty/leek.txt", "Empty/tea.txt"}));
        QTRY_COMPARE(book.categoryRows(),
                     QStringList({"All recipes|4", "Desserts|1", "Empty|3", "Soups|0"}));
    }

    // Move to Category... offers every category and the program directory; a file that went
    // away meanwhile gets a box naming it and the others go on.
    void moveToCategoryAsks()
    {
        MainFixture m(fourRecipes);
        BookView book = openBook(m);
        QVERIFY(book.window);
        book.recipes()->setFocus();
        QTest::keyClick(book.recipes(), Qt::Key_A, Qt::ControlModifier);
        m.dialogs.answerChoice(3, [&m] { QFile::remove(m.dir.file("Soups/leek.txt")); });
        m.dialogs.answer(platform::Answer::Ok);
        command(book, "MoveToCategory")->trigger();
        const ScriptedDialogs::Shown& asked = m.dialogs.shown.first();
        QCOMPARE(asked.caption, QStringLiteral("Move to Category"));
        QCOMPARE(asked.text, QStringLiteral("Move the 4 recipes to:"));
        QCOMPARE(asked.items, QStringList({"All recipes", "Desserts", "Empty", "Soups"}));
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Error: \"" + m.dir.file("Soups/leek.txt") +
                              "\" could not be moved to Soups: No such file or directory."}));
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Moved 3 recipes to Soups. 1 could not be moved."));
        QCOMPARE(recipeFiles(m.dir),
                 QStringList({"Soups/flan.txt", "Soups/tart.txt", "Soups/tea.txt"}));
    }

    // F2 renames the file; the recipe's name inside changes only when ticked. A name taken
    // gives way to the next free one.
    void renameTheFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("alsoTheName");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("nameInside");
        QTest::newRow("the file only") << "Green tea.txt" << false << "Green tea.txt"
                                       << "Tea";
        QTest::newRow("the recipe's name too") << "Green tea.txt" << true << "Green tea.txt"
                                               << "Green tea";
        QTest::newRow("a name taken") << "tea.txt" << false << "tea (2).txt"
                                      << "Tea";
    }
    void renameTheFile()
    {
        QFETCH(QString, typed);
        QFETCH(bool, alsoTheName);
        QFETCH(QString, file);
        QFETCH(QString, nameInside);
        MainFixture m(fourRecipes);
        BookView book = openBook(m);
        QVERIFY(book.window);
        // Another "tea.txt" to collide with, in the same folder as the one renamed.
        saveRecipe(m.dir.file("Desserts/tea.txt"), "Tea", "Iced");
        QTRY_COMPARE(book.recipes()->model()->rowCount(), 5);
        book.recipes()->setFocus();
        book.recipes()->setCurrentIndex(
            book.recipes()->model()->index(rowOf(book, "Apple tart"), 0));
        m.dialogs.answerInputWithTick(typed, alsoTheName);
        QTest::keyClick(book.recipes(), Qt::Key_F2);
        QVERIFY2(m.dialogs.messages().isEmpty(), qPrintable(m.dialogs.messages().join('\n')));
        const ScriptedDialogs::Shown& asked = m.dialogs.shown.first();
        QCOMPARE(asked.caption, QStringLiteral("Rename"));
        QCOMPARE(asked.initial, QStringLiteral("tart.txt"));
        QCOMPARE(asked.tick, QStringLiteral("also the recipe's name"));
        QVERIFY(!asked.ticked);
        // Renamed within Desserts, where "tea.txt" is taken.
        QVERIFY(!QFile::exists(m.dir.file("Desserts/tart.txt")));
        QCOMPARE(recipeName(m.dir.file("Desserts/" + file)),
                 nameInside == "Tea" ? "Apple tart" : nameInside);
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Renamed \"tart.txt\" to \"%1\".").arg(file));
        QCOMPARE(readBytes(m.dir.file("Desserts/tea.txt")),
                 recipe::recipeBytes({.name = "Tea", .directions = "Iced"}));
    }

    // Delete sends the chosen recipes to the trash, Ctrl+Z brings them back, and the book lists
    // them again.
    void trashAndUndo()
    {
        MainFixture m(fourRecipes);
        BookView book = openBook(m);
        QVERIFY(book.window);
        click(book, rowOf(book, "Leek soup"));
        click(book, rowOf(book, "Tea"), Qt::ControlModifier);
        QTest::keyClick(book.recipes(), Qt::Key_Delete);
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Moved 2 recipes to the trash."));
        const QString trash = home_.path() + "/.local/share/Trash";
        QVERIFY(QFile::exists(trash + "/files/leek.txt"));
        QVERIFY(QFile::exists(trash + "/info/tea.txt.trashinfo"));
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Apple tart|Desserts|", "Crème caramel|Desserts|"}));
        book.recipes()->setFocus();
        QTest::keyClick(book.recipes(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Undo: 2 recipes back from the trash."));
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Apple tart|Desserts|", "Crème caramel|Desserts|",
                                  "Leek soup|Soups|", "Tea||2001"}));
        QVERIFY(!QFile::exists(trash + "/info/tea.txt.trashinfo"));
        QVERIFY(!command(book, "UndoInBook")->isEnabled());

        // Duplicate, and Show in File Manager hands the folder to the desktop.
        book.recipes()->clearSelection();
        click(book, rowOf(book, "Tea"));
        command(book, "DuplicateRecipes")->trigger();
        QCOMPARE(statusLine(book)->currentMessage(), QStringLiteral("Duplicated 1 recipe."));
        QCOMPARE(readBytes(m.dir.file("tea (2).txt")), readBytes(m.dir.file("tea.txt")));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        command(book, "ShowInFileManager")->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(m.dir.path())}));
    }

    // With nothing on the desktop that shows a folder (no xdg-open, no desktop's own opener),
    // Show in File Manager says so in a box naming the folder; its status line claims nothing.
    void showInFileManagerWithNoFileManager()
    {
        MainFixture m(fourRecipes);
        BookView book = openBook(m);
        QVERIFY(book.window);
        const QString before = statusLine(book)->currentMessage();
        book.recipes()->clearSelection();
        click(book, rowOf(book, "Leek soup"));
        m.dialogs.answer(platform::Answer::Ok);
        QTemporaryDir noPrograms;
        const char* const desktop[] = {"PATH", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                       "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"};
        QList<QByteArray> saved;
        for (const char* name : desktop) {
            saved << qgetenv(name);
            qunsetenv(name);
        }
        qputenv("PATH", QFile::encodeName(noPrograms.path()));
        command(book, "ShowInFileManager")->trigger();
        for (qsizetype i = 0; i < saved.size(); ++i)
            if (!saved[i].isEmpty())
                qputenv(desktop[i], saved[i]);
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Error: " + m.dir.file("Soups") +
                              " could not be shown: the desktop has no program that shows "
                              "folders."}));
        QCOMPARE(statusLine(book)->currentMessage(), before);
    }

    // Conflict copies beside a recipe's file, as Syncthing and Nextcloud name them, are shown in
    // the file's row, a mark and the word "conflict" in it, and counted in the status line; a
    // copy whose file is not there and a name that only looks like a copy's are recipes of
    // their own. Resolve Conflict... shows both side by side and keeps the chosen one under the
    // file's name, the other in the trash; Undo brings both back.
    void conflictsInTheBook()
    {
        const QString chaiCopy = "chai.sync-conflict-20261225-101500-ABCDEF2.txt";
        const QString brothCopy = "broth (conflicted copy Anna 2026-12-24 080000).txt";
        MainFixture m([&](TestProgramDir& d) {
            saveRecipe(d.file("chai.txt"), "Chai", "Boil the water");
            saveRecipe(d.file(chaiCopy), "Chai", "Boil the milk");
            saveRecipe(d.file("broth.txt"), "Broth", "Simmer the bones");
            saveRecipe(d.file(brothCopy), "Broth", "Roast the bones");
            saveRecipe(d.file("soup (conflicted copy 2026-12-24 080000).txt"), "Onion soup");
            saveRecipe(d.file("chai.sync-conflict.txt"), "Iced chai");
        });
        const QByteArray chai = readBytes(m.dir.file("chai.txt"));
        const QByteArray broth = readBytes(m.dir.file("broth.txt"));
        const QByteArray brothCopied = readBytes(m.dir.file(brothCopy));
        BookView book = openBook(m);
        QVERIFY(book.window);
        auto* count = book.window->findChild<QLabel*>("ConflictCount");
        const QStringList both = {"Broth (conflict)||", "Chai (conflict)||", "Iced chai||",
                                  "Onion soup||"};
        QCOMPARE(book.recipeRows(), both);
        QCOMPARE(count->text(), QStringLiteral("2 conflicts"));
        QVERIFY(count->isVisible());
        const QAbstractItemModel* model = book.recipes()->model();
        QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).isNull());
        QVERIFY(model->index(2, 0).data(Qt::DecorationRole).isNull());
        // What only the copy holds finds the recipe's row.
        book.field()->setText("milk");
        QCOMPARE(book.recipeRows(), QStringList({"Chai (conflict)||"}));
        book.field()->clear();

        click(book, rowOf(book, "Iced chai"));
        QVERIFY(!command(book, "ResolveConflict")->isEnabled());
        click(book, rowOf(book, "Chai (conflict)"));
        QVERIFY(command(book, "ResolveConflict")->isEnabled());
        command(book, "ResolveConflict")->trigger();
        auto* dialog = book.window->findChild<conflicts::ConflictDialog*>("ResolveConflict");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        const auto directions = [&](const char* side) {
            return dialog->findChild<QPlainTextEdit*>(side)->toPlainText();
        };
        QCOMPARE(directions("OriginalDirections"), QStringLiteral("Boil the water"));
        QCOMPARE(directions("CopyDirections"), QStringLiteral("Boil the milk"));

        // The copy changes while it is shown: the dialog shows it anew and keeps nothing yet.
        saveRecipe(m.dir.file(chaiCopy), "Chai", "Boil the cream");
        const QByteArray chaiCopied = readBytes(m.dir.file(chaiCopy));
        QTest::mouseClick(dialog->findChild<QPushButton*>("KeepCopy"), Qt::LeftButton);
        QVERIFY(dialog->findChild<QLabel*>("ConflictNote")->isVisible());
        QCOMPARE(directions("CopyDirections"), QStringLiteral("Boil the cream"));
        QCOMPARE(readBytes(m.dir.file("chai.txt")), chai);

        QPointer<conflicts::ConflictDialog> closing(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("KeepCopy"), Qt::LeftButton);
        QTRY_VERIFY(!closing);
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Kept the version of \"%1\" as \"chai.txt\"; the other is in "
                                "the trash.")
                     .arg(chaiCopy));
        const QString trash = home_.path() + "/.local/share/Trash/files/";
        QCOMPARE(readBytes(m.dir.file("chai.txt")), chaiCopied);
        QVERIFY(!QFile::exists(m.dir.file(chaiCopy)));
        QCOMPARE(readBytes(trash + "chai.txt"), chai);
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Broth (conflict)||", "Chai||", "Iced chai||", "Onion soup||"}));
        QCOMPARE(count->text(), QStringLiteral("1 conflict"));

        // Back in the book once the dialog is gone (a click on it), Ctrl+Z.
        QApplication::setActiveWindow(book.window);
        QTRY_COMPARE(QApplication::activeWindow(), book.window);
        book.recipes()->setFocus();
        QTest::keyClick(book.recipes(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Undo: both versions are back."));
        QCOMPARE(readBytes(m.dir.file("chai.txt")), chai);
        QCOMPARE(readBytes(m.dir.file(chaiCopy)), chaiCopied);
        QVERIFY(!QFile::exists(trash + "chai.txt"));
        QTRY_COMPARE(book.recipeRows(), both);

        // The recipe's own file kept: the copy goes to the trash.
        click(book, rowOf(book, "Broth (conflict)"));
        command(book, "ResolveConflict")->trigger();
        dialog = book.window->findChild<conflicts::ConflictDialog*>("ResolveConflict");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("CopyName")->text(), QStringLiteral("Broth"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("KeepOriginal"), Qt::LeftButton);
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Kept \"broth.txt\"; the other is in the trash."));
        QCOMPARE(readBytes(m.dir.file("broth.txt")), broth);
        QCOMPARE(readBytes(trash + brothCopy), brothCopied);
        QVERIFY(!QFile::exists(m.dir.file(brothCopy)));
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Broth||", "Chai (conflict)||", "Iced chai||", "Onion soup||"}));
        QCOMPARE(count->text(), QStringLiteral("1 conflict"));
    }

    // A recipe opened from outside the program directory is listed under "Elsewhere" and found
    // like the rest, until its file is gone; a folder added from anywhere is a category named
    // after it, with its path in the tooltip, and leaves the book without its files being touched.
    void recipesKeptAnywhere()
    {
        QTemporaryDir outside;
        QDir().mkpath(outside.path() + "/Breads");
        saveRecipe(outside.path() + "/scone.txt", "Scone", "Bake quickly");
        saveRecipe(outside.path() + "/Breads/rye.txt", "Rye bread", "Bake slowly");
        MainFixture m(fourRecipes);
        TMDIChild* scone = m.open(outside.path() + "/scone.txt");
        QVERIFY(scone);
        QCOMPARE(readBytes(m.dir.file("elsewhere.ini")),
                 QFile::encodeName(outside.path() + "/scone.txt") + "\n");
        BookView book = openBook(m);
        QVERIFY(book.window);
        QTRY_COMPARE(book.categoryRows(), QStringList({"All recipes|5", "Desserts|2", "Empty|0",
                                                       "Soups|1", "Elsewhere|1"}));
        QTest::keyClicks(book.field(), "quickly");
        QTRY_COMPARE(book.recipeRows(), QStringList({"Scone|Elsewhere|"}));

        // Add Folder...: the folder chooser starts at home.
        m.dialogs.answerFolder(outside.path() + "/Breads");
        book.categories()->findChild<QAction*>("AddFolder")->trigger();
        QCOMPARE(m.dialogs.shown.last().caption, QStringLiteral("Add Folder"));
        QCOMPARE(statusLine(book)->currentMessage(),
                 "Added " + outside.path() + "/Breads to the book.");
        QTRY_COMPARE(book.categoryRows(), QStringList({"All recipes|6", "Desserts|2", "Empty|0",
                                                       "Soups|1", "Breads|1", "Elsewhere|1"}));
        const auto breads = book.categories()->findItems("Breads", Qt::MatchExactly);
        QCOMPARE(breads.first()->toolTip(0), outside.path() + "/Breads");
        book.field()->clear();
        book.choose("Breads");
        QTRY_COMPARE(book.recipeRows(), QStringList({"Rye bread|Breads|"}));
        // Changes in it are followed.
        saveRecipe(outside.path() + "/Breads/naan.txt", "Naan");
        QTRY_COMPARE(book.recipeRows(), QStringList({"Naan|Breads|", "Rye bread|Breads|"}));
        QVERIFY(book.categories()->findChild<QAction*>("RemoveFolder")->isEnabled());
        book.categories()->findChild<QAction*>("RemoveFolder")->trigger();
        QTRY_COMPARE(book.categoryRows(), QStringList({"All recipes|5", "Desserts|2", "Empty|0",
                                                       "Soups|1", "Elsewhere|1"}));
        QVERIFY(QFile::exists(outside.path() + "/Breads/rye.txt"));
        QVERIFY(QFile::exists(outside.path() + "/Breads/naan.txt"));
        QCOMPARE(readBytes(m.dir.file("folders.ini")), QByteArray());

        // The file gone: no longer listed once the book looks again (when it is activated).
        QVERIFY(QFile::remove(outside.path() + "/scone.txt"));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(book.window, &activate);
        QTRY_COMPARE(book.categoryRows(),
                     QStringList({"All recipes|4", "Desserts|2", "Empty|0", "Soups|1"}));
    }

    // A recipe open in a window follows its file: moved from the book and then saved, it is
    // written at its new place and nowhere else; renamed with its name, the window shows the new
    // name; trashed, the window keeps the text as an unsaved recipe and the status bar says so.
    void openWindowsFollowTheirFiles()
    {
        MainFixture m(fourRecipes);
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        book.recipes()->setFocus();
        book.recipes()->setCurrentIndex(book.recipes()->model()->index(rowOf(book, "Tea"), 0));
        QTest::keyClick(book.recipes(), Qt::Key_Return);
        TMDIChild* tea = m.active();
        QVERIFY(tea);
        QCOMPARE(tea->Label6, m.dir.file("tea.txt"));

        book.recipes()->clearSelection();
        click(book, rowOf(book, "Tea"));
        QVERIFY(dragChosenOnto(book, "Soups"));
        QCOMPARE(tea->Label6, m.dir.file("Soups/tea.txt"));
        QCOMPARE(m.form->StatusBar->currentMessage(),
                 "\"Tea\" is now kept in " + m.dir.file("Soups/tea.txt") + ".");
        tea->Memo2->setText("Boil the water, then the leaves");
        m.trigger("FileSaveItem");
        QCOMPARE(recipeFiles(m.dir), QStringList({"Desserts/flan.txt", "Desserts/tart.txt",
                                                  "Soups/leek.txt", "Soups/tea.txt"}));
        QCOMPARE(
            readBytes(m.dir.file("Soups/tea.txt")),
            recipe::recipeBytes(
                {.date = "2001", .name = "Tea", .directions = "Boil the water, then the leaves"}));

        QTRY_COMPARE(pathOf(book, "Tea"), m.dir.file("Soups/tea.txt"));
        book.recipes()->setCurrentIndex(book.recipes()->model()->index(rowOf(book, "Tea"), 0));
        m.dialogs.answerInputWithTick("Green tea.txt", true);
        command(book, "RenameRecipe")->trigger();
        QVERIFY2(m.dialogs.messages().isEmpty(), qPrintable(m.dialogs.messages().join('\n')));
        QCOMPARE(tea->Label6, m.dir.file("Soups/Green tea.txt"));
        QCOMPARE(tea->Edit2->text(), QStringLiteral("Green tea"));
        QCOMPARE(tea->caption(), QStringLiteral("Green tea"));

        QTRY_COMPARE(pathOf(book, "Green tea"), m.dir.file("Soups/Green tea.txt"));
        book.window->showInFront();
        QTRY_COMPARE(QApplication::activeWindow(), book.window);
        book.recipes()->setFocus();
        book.recipes()->clearSelection();
        click(book, rowOf(book, "Green tea"));
        QTest::keyClick(book.recipes(), Qt::Key_Delete);
        QCOMPARE(statusLine(book)->currentMessage(),
                 QStringLiteral("Moved 1 recipe to the trash."));
        QCOMPARE(tea->Tag, 0);
        QCOMPARE(tea->Label6, QString());
        QCOMPARE(tea->Memo2->text(), QStringLiteral("Boil the water, then the leaves"));
        QCOMPARE(m.form->StatusBar->currentMessage(),
                 QStringLiteral("The file of \"Green tea\" is gone; its window keeps the recipe "
                                "as an unsaved one."));
        // Closing asks, and Save asks where.
        m.dialogs.answer(platform::Answer::Yes);
        m.dialogs.answerSave(std::nullopt);
        tea->frame()->close();
        QCOMPARE(m.dialogs.messages(), QStringList({"Confirm: Do you wish to save your changes?"}));
        QCOMPARE(m.windows(), 1);
    }
};

QTEST_MAIN(TestBookCommands)
#include "test_bookcommands.moc"
