// Add to Shopping List, as a user works it: recipes added from their windows, or chosen in the
// recipe book, are merged in the Shopping List window, ticks and the list survive a restart of
// the program, File > Shopping List... shows the list without adding to it, Export writes the
// list as plain UTF-8 text, and Escape closes it.

#include "BookTests.h"

#include "kitchen/ShoppingWindow.h"

#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// Writes a recipe file with these ingredients as a save does.
void saveIngredients(const QString& path, const QString& name, const QString& ingredients)
{
    platform::AtomicFile file(path);
    QVERIFY(file.open());
    file.write(recipe::recipeBytes({.name = name, .ingredients = ingredients}));
    file.commit();
}

void fourRecipes(TestProgramDir& d)
{
    QDir().mkpath(d.file("Desserts"));
    QDir().mkpath(d.file("Soups"));
    saveIngredients(d.file("Desserts/tart.txt"), "Apple tart",
                    "4 apples\r\n0.25 kg butter\r\n2 tbsp sugar");
    saveIngredients(d.file("Soups/leek.txt"), "Leek soup",
                    "Soup:\r\n2 leeks\r\n1 onion\r\n30 g butter\r\nsalt");
    saveIngredients(d.file("onion.txt"), "Onion tart",
                    "3 onions\r\n100 g butter\r\n1 tbsp sugar\r\n\r\nsalt");
    saveIngredients(d.file("tea.txt"), "Tea", "2 tsp tea");
}

QStringList shownLines(QWidget* list)
{
    QStringList out;
    auto* items = list->findChild<QListWidget*>(QStringLiteral("Items"));
    for (int i = 0; i < items->count(); ++i)
        out << QString(items->item(i)->checkState() == Qt::Checked ? "[x] " : "[ ] ") +
                   items->item(i)->text();
    return out;
}

QWidget* shoppingWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ShoppingList") && w->isVisible())
            return w;
    return nullptr;
}

QString countLine(QWidget* list)
{
    return list->findChild<QLabel*>(QStringLiteral("Count"))->text();
}

// The buttons along the foot of the list as the user sees them, "(off)" after one that cannot
// be pressed.
QString buttonRow(QWidget* list)
{
    QStringList out;
    for (const char* name : {"Print", "Mail", "Export", "Clear", "Close"}) {
        auto* b = list->findChild<QPushButton*>(QLatin1String(name));
        out << b->text() + (b->isEnabled() ? "" : " (off)");
    }
    return out.join(QStringLiteral(" | "));
}

// Every file under `dir`, with its size.
QStringList filesUnder(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + u' ' + QString::number(it.fileInfo().size());
    }
    out.sort();
    return out;
}

} // namespace

class TestShoppingCommand : public QObject
{
    Q_OBJECT
private slots:
    void recipesMergeAndTheListIsKept()
    {
        TestProgramDir dir;
        {
            ScriptedDialogs dialogs;
            TMainForm form(dialogs);
            form.show();
            for (const auto& [name, ingredients] :
                 {std::pair{"Soup", "2 onions\r\n200 g butter\r\nsalt"},
                  std::pair{"Cake", "1 onion\r\n0.5 kg butter"}}) {
                form.item(QStringLiteral("FileNewItem"))->trigger();
                form.activeRecipe()->setFields({.name = QString::fromUtf8(name),
                                                .ingredients = QString::fromUtf8(ingredients)});
                form.item(QStringLiteral("AddToShoppingList1"))->trigger();
            }
            QWidget* list = shoppingWindow();
            QVERIFY(list);
            QCOMPARE(list->windowTitle(), QStringLiteral("Shopping List"));
            QCOMPARE(shownLines(list),
                     QStringList({"[ ] 3 onions  (Soup, Cake)", "[ ] 700 g butter  (Soup, Cake)",
                                  "[ ] salt  (Soup)"}));
            // The user ticks the butter as bought.
            auto* items = list->findChild<QListWidget*>(QStringLiteral("Items"));
            items->item(1)->setCheckState(Qt::Checked);
            for (TMDIChild* w : form.documents().windows()) {
                w->rememberFields();
                w->chngd = 0;
            }
            form.close();
            QVERIFY(dialogs.unexpected.isEmpty());
        }
        QVERIFY(QFile::exists(dir.file("shopping.ini")));
        {
            // The next run adds a third recipe to the list it kept.
            ScriptedDialogs dialogs;
            TMainForm form(dialogs);
            form.show();
            form.item(QStringLiteral("FileNewItem"))->trigger();
            form.activeRecipe()->setFields(
                {.name = QStringLiteral("Salad"), .ingredients = QStringLiteral("1 onion")});
            form.item(QStringLiteral("AddToShoppingList2"))->trigger();
            QWidget* list = shoppingWindow();
            QVERIFY(list);
            QCOMPARE(shownLines(list),
                     QStringList({"[ ] 4 onions  (Soup, Cake, Salad)",
                                  "[x] 700 g butter  (Soup, Cake)", "[ ] salt  (Soup)"}));

            const QString out = dir.file("list.txt");
            dialogs.answerSave(out);
            QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("Export")),
                              Qt::LeftButton);
            QCOMPARE(readBytes(out), QByteArray("[ ] 4 onions  (Soup, Cake, Salad)\r\n"
                                                "[x] 700 g butter  (Soup, Cake)\r\n"
                                                "[ ] salt  (Soup)\r\n"));

            dialogs.answer(platform::Answer::Yes);
            QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("Clear")),
                              Qt::LeftButton);
            QVERIFY(shownLines(list).isEmpty());
            for (TMDIChild* w : form.documents().windows()) {
                w->rememberFields();
                w->chngd = 0;
            }
            form.close();
            QVERIFY(dialogs.unexpected.isEmpty());
        }
    }

    // Three recipes chosen in the book with a click and a Shift-click: their ingredients merge
    // in the list, and the recipe left unchosen adds nothing.
    void theBooksChoiceGoesOnTheList()
    {
        MainFixture m(fourRecipes);
        m.show();
        // With nothing added yet, File > Shopping List... shows the empty list.
        m.trigger("ShowShoppingList1");
        QWidget* list = shoppingWindow();
        QVERIFY(list);
        QVERIFY(shownLines(list).isEmpty());
        QCOMPARE(countLine(list), QStringLiteral("No recipes added yet."));
        list->close();

        BookView book = openBook(m);
        QVERIFY(book.window);
        QCOMPARE(book.recipeRows(), QStringList({"Apple tart|Desserts|", "Leek soup|Soups|",
                                                 "Onion tart||", "Tea||"}));
        for (const auto& [row, keys] : {std::pair{0, Qt::KeyboardModifiers{}},
                                        std::pair{2, Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
            const QRect rect = book.recipes()->visualRect(book.recipes()->model()->index(row, 0));
            QTest::mouseClick(book.recipes()->viewport(), Qt::LeftButton, keys, rect.center());
        }
        auto* add = book.recipes()->findChild<QAction*>(QStringLiteral("ShopChosen"));
        QVERIFY(add);
        QCOMPARE(add->text(), QStringLiteral("Add to Shopping List"));
        QVERIFY(add->isEnabled());
        add->trigger();

        list = shoppingWindow();
        QVERIFY(list);
        const QStringList merged{"[ ] 4 apples  (Apple tart)",
                                 "[ ] 380 g butter  (Apple tart, Leek soup, Onion tart)",
                                 "[ ] 3 tbsp sugar  (Apple tart, Onion tart)",
                                 "[ ] 2 leeks  (Leek soup)",
                                 "[ ] 4 onions  (Leek soup, Onion tart)",
                                 "[ ] salt  (Leek soup, Onion tart)"};
        QCOMPARE(shownLines(list), merged);
        QCOMPARE(countLine(list), QStringLiteral("6 lines from 3 recipes."));

        // Closed and shown again from the menu, the list is as it was: nothing added twice.
        list->close();
        QTRY_VERIFY(!shoppingWindow());
        m.trigger("ShowShoppingList1");
        list = shoppingWindow();
        QVERIFY(list);
        QCOMPARE(shownLines(list), merged);
        QVERIFY(m.dialogs.messages().isEmpty());
    }

    // Clear (Alt+L) throws the whole list away and nothing brings it back: it asks first, and
    // only Yes empties the list and its file.
    void clearAsksFirst()
    {
        MainFixture m(fourRecipes);
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        book.recipes()->setFocus();
        QTest::keyClick(book.recipes(), Qt::Key_A, Qt::ControlModifier);
        book.recipes()->findChild<QAction*>(QStringLiteral("ShopChosen"))->trigger();
        QWidget* list = shoppingWindow();
        QVERIFY(list);
        QTRY_COMPARE(QApplication::activeWindow(), list);
        const QStringList full = shownLines(list);
        QCOMPARE(full.size(), 7);
        const QString file = m.dir.file("shopping.ini");
        const QByteArray kept = readBytes(file);
        QVERIFY(kept.contains("R\tLeek soup\r\nI\tSoup:\r\nI\t2 leeks\r\n"));

        const auto clearByKey = [&](platform::Answer answer) {
            m.dialogs.answer(answer);
            const qsizetype before = m.dialogs.shown.size();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : list, Qt::Key_L, Qt::AltModifier);
            // The button's mnemonic presses it as a click would, a moment later.
            if (!QTest::qWaitFor([&] { return m.dialogs.shown.size() > before; }))
                return QStringLiteral("no box");
            const ScriptedDialogs::Shown box = m.dialogs.shown.last();
            return box.caption + QStringLiteral(": ") + box.text +
                   (box.buttons == platform::Buttons::YesNoDefaultNo ? " [Yes] [No*]" : " ?");
        };
        QCOMPARE(clearByKey(platform::Answer::No),
                 QStringLiteral(
                     "Confirm: Clear the shopping list? Its 7 items will be removed. [Yes] [No*]"));
        QCOMPARE(shownLines(list), full);
        QCOMPARE(countLine(list), QStringLiteral("7 lines from 4 recipes."));
        QCOMPARE(readBytes(file), kept);

        QCOMPARE(clearByKey(platform::Answer::Yes),
                 QStringLiteral(
                     "Confirm: Clear the shopping list? Its 7 items will be removed. [Yes] [No*]"));
        QVERIFY(shownLines(list).isEmpty());
        QCOMPARE(countLine(list), QStringLiteral("No recipes added yet."));
        QCOMPARE(readBytes(file), QByteArray());

        // A list of one line from one recipe says so in the singular.
        m.form->activateWindow();
        m.newRecipe({.name = QStringLiteral("Tea"), .ingredients = QStringLiteral("2 tsp tea")});
        m.trigger("AddToShoppingList1");
        QTRY_COMPARE(QApplication::activeWindow(), list);
        QCOMPARE(clearByKey(platform::Answer::No),
                 QStringLiteral(
                     "Confirm: Clear the shopping list? Its 1 item will be removed. [Yes] [No*]"));
        QCOMPARE(shownLines(list), QStringList({"[ ] 2 tsp tea  (Tea)"}));
        QCOMPARE(countLine(list), QStringLiteral("1 line from 1 recipe."));
    }

    // Export to a place where no file can be made: the box names the file and the system's
    // reason, and nothing is left there.
    void exportThatCannotBeWrittenNamesTheFile()
    {
        MainFixture m(fourRecipes);
        m.show();
        m.newRecipe({.name = QStringLiteral("Tea"), .ingredients = QStringLiteral("2 tsp tea")});
        m.trigger("AddToShoppingList1");
        QWidget* list = shoppingWindow();
        QVERIFY(list);
        const QString out = m.dir.file("gone/list.txt");
        m.dialogs.answerSave(out);
        m.dialogs.answer(platform::Answer::Ok);
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("Export")), Qt::LeftButton);
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Error: Could not write " + out + ": No such file or directory"}));
        QVERIFY(!QFileInfo::exists(m.dir.file("gone")));
    }

    // A list of no line has nothing to print, send or write: Print, E-mail and Export are off,
    // and their keys open nothing, until a line comes in; after Clear they are off again.
    void printMailAndExportWaitForALine()
    {
        MainFixture m;
        m.show();
        m.trigger("ShowShoppingList1");
        QWidget* list = shoppingWindow();
        QVERIFY(list);
        QTRY_COMPARE(QApplication::activeWindow(), list);
        list->findChild<QListWidget*>(QStringLiteral("Items"))->setFocus();

        // Alt+P, Alt+E and Alt+X in the list: which buttons they pressed, and what came up.
        const auto pressKeys = [&] {
            const qsizetype boxes = m.dialogs.shown.size();
            QStringList pressed;
            for (const auto& [name, key] :
                 {std::pair{"Print", Qt::Key_P}, std::pair{"Mail", Qt::Key_E},
                  std::pair{"Export", Qt::Key_X}}) {
                QSignalSpy spy(list->findChild<QPushButton*>(QLatin1String(name)),
                               &QPushButton::pressed);
                QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
                if (!spy.isEmpty())
                    pressed << QLatin1String(name);
            }
            QCoreApplication::processEvents();
            if (QApplication::activeModalWidget())
                pressed << QApplication::activeModalWidget()->windowTitle();
            if (m.dialogs.shown.size() > boxes)
                pressed << m.dialogs.shown.last().caption;
            return pressed;
        };
        const QStringList before = filesUnder(m.dir.path());
        QCOMPARE(buttonRow(list), QStringLiteral("&Print... (off) | &E-mail... (off) | "
                                                 "E&xport... (off) | C&lear (off) | Close"));
        QCOMPARE(pressKeys(), QStringList());
        QCOMPARE(filesUnder(m.dir.path()), before);

        // A recipe with no ingredients adds a recipe but no line: only Clear has work.
        m.form->activateWindow();
        m.newRecipe({.name = QStringLiteral("Water")});
        m.trigger("AddToShoppingList1");
        QTRY_COMPARE(QApplication::activeWindow(), list);
        QCOMPARE(countLine(list), QStringLiteral("0 lines from 1 recipe."));
        QCOMPARE(buttonRow(list), QStringLiteral("&Print... (off) | &E-mail... (off) | "
                                                 "E&xport... (off) | C&lear | Close"));
        const QByteArray kept = readBytes(m.dir.file("shopping.ini"));
        QCOMPARE(pressKeys(), QStringList());
        QCOMPARE(readBytes(m.dir.file("shopping.ini")), kept);

        // With a line, all are on, and Alt+X asks where to export it.
        m.form->activateWindow();
        m.newRecipe({.name = QStringLiteral("Tea"), .ingredients = QStringLiteral("2 tsp tea")});
        m.trigger("AddToShoppingList1");
        QTRY_COMPARE(QApplication::activeWindow(), list);
        QCOMPARE(buttonRow(list),
                 QStringLiteral("&Print... | &E-mail... | E&xport... | C&lear | Close"));
        m.dialogs.answerSave(std::nullopt);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
        QTRY_COMPARE(m.dialogs.pending(), 0);
        QCOMPARE(m.dialogs.shown.last().caption, QStringLiteral("Export Shopping List"));

        // Cleared, they are off again, Clear too.
        m.dialogs.answer(platform::Answer::Yes);
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("Clear")), Qt::LeftButton);
        QCOMPARE(countLine(list), QStringLiteral("No recipes added yet."));
        QCOMPARE(buttonRow(list), QStringLiteral("&Print... (off) | &E-mail... (off) | "
                                                 "E&xport... (off) | C&lear (off) | Close"));
        QCOMPARE(pressKeys(), QStringList());
        QCOMPARE(readBytes(m.dir.file("shopping.ini")), QByteArray());
    }

    // Escape closes the list wherever its focus is, as it closes the book and the help: without
    // a window manager nothing else closes it from the keyboard. In another window it does not.
    void escapeClosesTheList()
    {
        MainFixture m(fourRecipes);
        m.show();
        for (const char* focusName : {"Items", "Export"}) {
            m.trigger("ShowShoppingList1");
            QPointer<QWidget> list = shoppingWindow();
            QVERIFY(list);
            // Activation comes from the window system after the call: each is waited for.
            QTRY_COMPARE(QApplication::activeWindow(), list.data());
            m.form->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), m.form.get());
            QTest::keyClick(m.form.get(), Qt::Key_Escape);
            QVERIFY(list->isVisible());

            list->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), list.data());
            auto* focus = list->findChild<QWidget*>(QLatin1String(focusName));
            QVERIFY(focus);
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
            QVERIFY(!list->isVisible());
            QTRY_VERIFY(!list); // closed, the window goes
        }
        QVERIFY(m.dialogs.messages().isEmpty());
    }

    // A chosen recipe whose file has gone by the time the command runs: the others are added,
    // and a box names the one that is not, with the system's reason.
    void aRecipeThatCannotBeReadIsNamed()
    {
        MainFixture m(fourRecipes);
        m.show();
        BookView book = openBook(m);
        QVERIFY(book.window);
        book.recipes()->setFocus();
        QTest::keyClick(book.recipes(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(book.recipes()->selectionModel()->selectedRows().size(), 4);
        const QString gone = m.dir.file("Soups/leek.txt");
        QVERIFY(QFile::remove(gone));
        m.dialogs.answer(platform::Answer::Ok);
        book.recipes()->findChild<QAction*>(QStringLiteral("ShopChosen"))->trigger();
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Error: Not added to the shopping list:\n" + gone +
                              " could not be read: No such file or directory"}));
        QWidget* list = shoppingWindow();
        QVERIFY(list);
        QCOMPARE(
            shownLines(list),
            QStringList({"[ ] 4 apples  (Apple tart)", "[ ] 350 g butter  (Apple tart, Onion tart)",
                         "[ ] 3 tbsp sugar  (Apple tart, Onion tart)", "[ ] 3 onions  (Onion tart)",
                         "[ ] salt  (Onion tart)", "[ ] 2 tsp tea  (Tea)"}));
    }
};

QTEST_MAIN(TestShoppingCommand)
#include "test_shoppingcommand.moc"
