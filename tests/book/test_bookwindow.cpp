// The recipe book through the main window: its menu item, what it lists, typing, choosing a
// category, opening a recipe as Open does, and staying true while files change.

#include "BookTests.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

const QString kTooMany = QStringLiteral(
    "Error: Too many windows open, please close one before trying this operation again.");

QStringList itemNames(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->objectName();
    return out;
}

// A program directory with two categories, the program's own files and files that are not
// recipes.
void smallBook(TestProgramDir& d)
{
    QDir().mkpath(d.file("Soups/deeper"));
    QDir().mkpath(d.file("Desserts"));
    QDir().mkpath(d.file("Empty"));
    saveRecipe(d.file("tea.txt"), "Tea", "Boil the water", "2001");
    saveRecipe(d.file("Soups/leek.txt"), "Leek soup", "Boil the leeks");
    saveRecipe(d.file("Soups/pork"), "Pörkölt", "Simmer the broth");
    saveRecipe(d.file("Soups/deeper/lost.txt"), "Not looked into");
    saveRecipe(d.file("Soups/.hidden.txt"), "A save's temporary file");
    saveRecipe(d.file("Desserts/flan.txt"), "Crème caramel", "Bake in a water bath", "12/03");
    writeBytes(d.file("Desserts/notes.txt"), "just text, no recipe");
    writeBytes(d.file("mjl.ini"), "111");
    writeBytes(d.file("mail.ini"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
    writeBytes(d.file("mjl.hlp"), QByteArray("\0\0help\0\0", 8));
}

} // namespace

class TestBookWindow : public QObject
{
    Q_OBJECT
private slots:
    void menuItemAfterNewCategoryAlwaysEnabled()
    {
        MainFixture m;
        for (const char* file : {"File1", "File2"}) {
            const QStringList names = itemNames(m.form->item(file)->menu());
            const bool main = QByteArray(file) == "File1";
            QCOMPARE(names.mid(0, 3),
                     main ? QStringList({"FileNewItem", "NewCategory1", "RecipeBook1"})
                          : QStringList({"New1", "NewCategory2", "RecipeBook2"}));
        }
        for (const char* name : {"RecipeBook1", "RecipeBook2"}) {
            QAction* a = m.form->item(name);
            QCOMPARE(a->text(), QStringLiteral("Recipe &Book..."));
            QCOMPARE(a->shortcut().toString(), QStringLiteral("Ctrl+B"));
            QVERIFY(a->isEnabled());
        }
        m.trigger("FileNewItem");
        QVERIFY(m.form->item("RecipeBook1")->isEnabled());
        QVERIFY(m.form->item("RecipeBook2")->isEnabled());
        QVERIFY(m.form->SpeedPanel->findChildren<QToolButton*>().size() == 12);
    }

    void listsTheRecipesOfEveryCategory()
    {
        MainFixture m(smallBook);
        m.show();
        QTest::keyClick(m.form.get(), Qt::Key_B, Qt::ControlModifier);
        book::BookWindow* w = m.form->recipeBook();
        QVERIFY(w);
        QTRY_VERIFY(!w->loading());
        BookView book{w};
        QCOMPARE(w->windowTitle(), QStringLiteral("Recipe Book"));
        QVERIFY(!w->isModal());
        QTRY_COMPARE(QApplication::focusWidget(), book.field());
        QCOMPARE(book.categoryRows(),
                 QStringList({"All recipes|4", "Desserts|1", "Empty|0", "Soups|2"}));
        QCOMPARE(book.recipeRows(), QStringList({"Crème caramel|Desserts|12/03", "Leek soup|Soups|",
                                                 "Pörkölt|Soups|", "Tea||2001"}));
        QVERIFY(book.progress()->isHidden());
        QCOMPARE(m.windows(), 0); // the book is not a recipe window
        // It opens below the main window's menu bar, which stays in reach.
        QMenuBar* bar = m.form->menuBar();
        const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
        QVERIFY2(
            w->frameGeometry().top() >= barBottom,
            qPrintable(QStringLiteral("%1 < %2").arg(w->frameGeometry().top()).arg(barBottom)));
        QVERIFY(m.form->frameGeometry().contains(w->frameGeometry().topLeft()));
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    // The chosen row of the list with the focus shows in the selection's colour, that of a list
    // without it in grey, as the user moves with Tab, Shift+Tab and Down from the search field.
    void theListWithTheFocusShowsIt()
    {
        MainFixture m(smallBook);
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        QVERIFY(QTest::qWaitForWindowActive(book.window));
        QTRY_COMPARE(QApplication::focusWidget(), book.field());
        const QPalette look = QApplication::palette();
        const QRgb chosen = look.color(QPalette::Active, QPalette::Highlight).rgb();
        const QRgb muted = look.color(QPalette::Active, QPalette::Mid).rgb();
        QVERIFY(chosen != muted);
        // The style shades the selection a little: a colour within a few steps counts as it.
        const auto near = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 &&
                   qAbs(qBlue(a) - qBlue(b)) <= 6;
        };
        // The colour behind the chosen row, at the right end of its first cell (past its text).
        const auto rowColour = [](QAbstractItemView* list) {
            const QRect cell = list->visualRect(list->currentIndex().siblingAtColumn(0));
            const QPoint at =
                list->viewport()->mapTo(list, QPoint(cell.right() - 2, cell.center().y()));
            return list->grab().toImage().pixel(at);
        };
        const struct
        {
            const char* step;
            QKeyCombination key;
            QWidget* focus;
            QRgb categories;
            QRgb recipes;
        } steps[] = {
            {"at opening", {}, book.field(), muted, muted},
            {"Tab", Qt::Key_Tab, book.categories(), chosen, muted},
            {"Tab again", Qt::Key_Tab, book.recipes(), muted, chosen},
            {"Shift+Tab", Qt::SHIFT | Qt::Key_Tab, book.categories(), chosen, muted},
            {"Shift+Tab again", Qt::SHIFT | Qt::Key_Tab, book.field(), muted, muted},
            {"Down from the field", Qt::Key_Down, book.recipes(), muted, chosen},
        };
        for (const auto& s : steps) {
            if (s.key.key() != Qt::Key_unknown)
                QTest::keyClick(QApplication::focusWidget(), s.key.key(),
                                s.key.keyboardModifiers());
            QVERIFY2(QApplication::focusWidget() == s.focus, s.step);
            QVERIFY2(near(rowColour(book.categories()), s.categories), s.step);
            QVERIFY2(near(rowColour(book.recipes()), s.recipes), s.step);
        }
    }

    void typingNarrowsAtEveryKeystroke()
    {
        MainFixture m(smallBook);
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        const QList<QPair<QString, QStringList>> steps = {
            {"w", {"Crème caramel", "Tea"}},   {"wa", {"Crème caramel", "Tea"}},
            {"wat", {"Crème caramel", "Tea"}}, {"wat ", {"Crème caramel", "Tea"}},
            {"wat c", {"Crème caramel"}},      {"wat cr", {"Crème caramel"}},
            {"wat cre", {"Crème caramel"}},    {"wat crex", {}},
        };
        for (const auto& [typed, names] : steps) {
            QTest::keyClick(book.field(), typed.back().toLatin1());
            QCOMPARE(book.field()->text(), typed);
            QStringList shown;
            for (const QString& row : book.recipeRows())
                shown << row.section('|', 0, 0);
            QCOMPARE(shown, names);
        }
        // Name matches first: "t" is in every recipe, in two names.
        book.field()->clear();
        QTest::keyClicks(book.field(), "t");
        QCOMPARE(book.recipeRows(),
                 QStringList({"Pörkölt|Soups|", "Tea||2001", "Crème caramel|Desserts|12/03",
                              "Leek soup|Soups|"}));
        book.field()->clear();
        QTest::keyClicks(book.field(), "PORKOLT");
        QCOMPARE(book.recipeRows(), QStringList({"Pörkölt|Soups|"}));
    }

    void aCategoryChosen()
    {
        MainFixture m(smallBook);
        BookView book = openBook(m);
        QVERIFY(book.window);
        book.choose("Soups");
        QCOMPARE(book.recipeRows(), QStringList({"Leek soup|Soups|", "Pörkölt|Soups|"}));
        QTest::keyClicks(book.field(), "leek");
        QCOMPARE(book.recipeRows(), QStringList({"Leek soup|Soups|"}));
        book.choose("Desserts");
        QCOMPARE(book.recipeRows(), QStringList());
        book.choose("Empty");
        book.field()->clear();
        QCOMPARE(book.recipeRows(), QStringList());
        book.choose("All recipes");
        QCOMPARE(book.recipeRows().size(), 4);
    }

    void enterOpensAsOpenDoesAndBringsAnOpenOneToTheFront()
    {
        MainFixture m(smallBook);
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        QTest::keyClicks(book.field(), "caramel");
        QTest::keyClick(book.field(), Qt::Key_Return);
        QCOMPARE(m.windows(), 1);
        TMDIChild* flan = m.active();
        QCOMPARE(flan->caption(), QStringLiteral("Crème caramel"));
        QCOMPARE(flan->Label6, m.dir.file("Desserts/flan.txt"));
        QCOMPARE(flan->Tag, 1);

        // Down into the list, Down again, Enter; then the first one again: no second window.
        book.field()->clear();
        book.window->showInFront();
        QTest::keyClick(book.field(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), book.recipes());
        QCOMPARE(book.currentName(), QStringLiteral("Crème caramel"));
        QTest::keyClick(book.recipes(), Qt::Key_Down);
        QCOMPARE(book.currentName(), QStringLiteral("Leek soup"));
        QTest::keyClick(book.recipes(), Qt::Key_Return);
        QCOMPARE(m.windows(), 2);
        QCOMPARE(m.active()->caption(), QStringLiteral("Leek soup"));
        QTest::keyClick(book.recipes(), Qt::Key_Up);
        QTest::keyClick(book.recipes(), Qt::Key_Return);
        QCOMPARE(m.windows(), 2);
        QCOMPARE(m.active(), flan);
        // A double click opens too.
        const QModelIndex tea = book.recipes()->model()->index(3, 0);
        book.recipes()->setCurrentIndex(tea);
        emit book.recipes()->doubleClicked(tea);
        QCOMPARE(m.active()->caption(), QStringLiteral("Tea"));

        // The limit of ten holds, with Open's box.
        while (m.windows() < 10)
            m.trigger("FileNewItem");
        m.dialogs.answer(platform::Answer::Ok);
        book.recipes()->setCurrentIndex(book.recipes()->model()->index(2, 0));
        QTest::keyClick(book.recipes(), Qt::Key_Return);
        QCOMPARE(m.dialogs.messages(), QStringList({kTooMany}));
        QCOMPARE(m.windows(), 10);

        // Escape closes the book; Ctrl+B makes a new one.
        QPointer<book::BookWindow> closed = book.window;
        QTest::keyClick(book.recipes(), Qt::Key_Escape);
        QTRY_VERIFY(!closed);
        QVERIFY(!m.form->recipeBook());
    }

    // The recipe chosen in the list stays chosen as the list is made anew, beside a recipe whose
    // file has its name in another category, and one whose file's name ends its own.
    void theChosenRecipeStaysChosen()
    {
        MainFixture m([](TestProgramDir& d) {
            QDir().mkpath(d.file("Soups"));
            QDir().mkpath(d.file("Desserts"));
            saveRecipe(d.file("Soups/a.txt"), "Apple soup");
            saveRecipe(d.file("Desserts/a.txt"), "Apple tart");
            saveRecipe(d.file("Soups/ba.txt"), "Bean soup");
        });
        BookView book = openBook(m);
        QVERIFY(book.window);
        int added = 0;
        for (const char* chosen : {"Apple tart", "Bean soup", "Apple soup"}) {
            const QStringList rows = book.recipeRows();
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const QString& r) {
                return r.startsWith(QString::fromUtf8(chosen) + '|');
            });
            QVERIFY2(row != rows.end(), chosen);
            book.recipes()->setFocus();
            book.recipes()->setCurrentIndex(
                book.recipes()->model()->index(int(row - rows.begin()), 0));
            // Written by another program, first in name order: every row moves down one.
            ++added;
            saveRecipe(m.dir.file(QStringLiteral("Soups/new%1.txt").arg(added)),
                       QStringLiteral("Aaa %1").arg(added));
            QTRY_COMPARE(book.recipes()->model()->rowCount(), 3 + added);
            QCOMPARE(book.currentName(), QString::fromUtf8(chosen));
        }
    }

    void staysTrueAsFilesChange()
    {
        MainFixture m(smallBook);
        BookView book = openBook(m);
        QVERIFY(book.window);
        // Saved by the program: a recipe opened from the book, renamed and saved.
        QTest::keyClicks(book.field(), "tea");
        QTest::keyClick(book.field(), Qt::Key_Return);
        m.active()->Edit2->setText("Mint tea");
        m.trigger("FileSaveItem");
        book.field()->clear();
        QTRY_VERIFY(book.recipeRows().contains("Mint tea||2001"));
        QVERIFY(!book.recipeRows().contains("Tea||2001"));

        // Outside the program: created, replaced, renamed, removed.
        saveRecipe(m.dir.file("Soups/borscht.txt"), "Borscht");
        QTRY_VERIFY(book.recipeRows().contains("Borscht|Soups|"));
        saveRecipe(m.dir.file("Soups/borscht.txt"), "Red borscht");
        QTRY_VERIFY(book.recipeRows().contains("Red borscht|Soups|"));
        QVERIFY(!book.recipeRows().contains("Borscht|Soups|"));
        writeBytes(m.dir.file("Soups/leek.txt"), "no longer a recipe");
        QTRY_VERIFY(!book.recipeRows().contains("Leek soup|Soups|"));
        QVERIFY(QFile::rename(m.dir.file("Soups/pork"), m.dir.file("Desserts/pork")));
        QTRY_VERIFY(book.recipeRows().contains("Pörkölt|Desserts|"));
        QVERIFY(QFile::remove(m.dir.file("Desserts/flan.txt")));
        QTRY_COMPARE(book.categoryRows(),
                     QStringList({"All recipes|3", "Desserts|1", "Empty|0", "Soups|1"}));

        // Categories made, renamed and removed.
        book.choose("Soups");
        QVERIFY(QDir().rename(m.dir.file("Soups"), m.dir.file("Broths")));
        QTRY_COMPARE(book.categoryRows(),
                     QStringList({"All recipes|3", "Broths|1", "Desserts|1", "Empty|0"}));
        QCOMPARE(book.categories()->currentItem()->text(0), QStringLiteral("All recipes"));
        QVERIFY(book.recipeRows().contains("Red borscht|Broths|"));
        QVERIFY(QDir().mkdir(m.dir.file("Salads")));
        saveRecipe(m.dir.file("Salads/cobb.txt"), "Cobb salad");
        QTRY_VERIFY(book.categoryRows().contains("Salads|1"));
        QVERIFY(QDir(m.dir.file("Broths")).removeRecursively());
        QTRY_COMPARE(book.categoryRows(),
                     QStringList({"All recipes|3", "Desserts|1", "Empty|0", "Salads|1"}));
        QCOMPARE(book.recipeRows(),
                 QStringList({"Cobb salad|Salads|", "Mint tea||2001", "Pörkölt|Desserts|"}));
        // The program's own files are still not recipes.
        writeBytes(m.dir.file("mjl.ini"), QByteArray("\0\0x\0\0", 6));
        saveRecipe(m.dir.file("Salads/greek.txt"), "Greek salad");
        QTRY_VERIFY(book.categoryRows().contains("Salads|2"));
        QCOMPARE(book.categoryRows().first(), QStringLiteral("All recipes|4"));
    }

    // A conflict copy paired with its file stands in that file's row, so the counts are of the
    // rows: one for both. A copy whose file is not there is a row of its own, and one whose file
    // goes becomes one.
    void aConflictCopyCountsInItsFilesRow()
    {
        MainFixture m([](TestProgramDir& d) {
            smallBook(d);
            saveRecipe(d.file("Soups/leek.sync-conflict-20261225-101500-ABCDEF2.txt"), "Leek soup",
                       "Boil the leeks longer");
            saveRecipe(d.file("Soups/barley (conflicted copy 2026-12-24 080000).txt"), "Barley");
            saveRecipe(d.file("tea (conflicted copy 2026-12-24 080000).txt"), "Tea", "Steep");
        });
        BookView book = openBook(m);
        QVERIFY(book.window);
        QTRY_COMPARE(book.categoryRows(),
                     QStringList({"All recipes|5", "Desserts|1", "Empty|0", "Soups|3"}));
        QCOMPARE(book.recipeRows().size(), 5);
        book.choose("Soups");
        QCOMPARE(book.recipeRows(),
                 QStringList({"Barley|Soups|", "Leek soup (conflict)|Soups|", "Pörkölt|Soups|"}));

        QVERIFY(QFile::remove(m.dir.file("Soups/leek.txt")));
        QTRY_COMPARE(book.recipeRows(),
                     QStringList({"Barley|Soups|", "Leek soup|Soups|", "Pörkölt|Soups|"}));
        QCOMPARE(book.categoryRows(),
                 QStringList({"All recipes|5", "Desserts|1", "Empty|0", "Soups|3"}));
        saveRecipe(m.dir.file("Soups/barley.txt"), "Barley", "Soak overnight");
        QTRY_COMPARE(book.recipeRows(), QStringList({"Barley (conflict)|Soups|", "Leek soup|Soups|",
                                                     "Pörkölt|Soups|"}));
        QCOMPARE(book.categoryRows(),
                 QStringList({"All recipes|5", "Desserts|1", "Empty|0", "Soups|3"}));
    }
};

QTEST_MAIN(TestBookWindow)
#include "test_bookwindow.moc"
