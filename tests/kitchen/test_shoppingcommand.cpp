// Edit > Add to Shopping List, as a user works it: recipes added from their windows are merged
// in the Shopping List window, ticks and the list survive a restart of the program, and Export
// writes the list as plain UTF-8 text.

#include "Fixture.h"

#include "kitchen/ShoppingWindow.h"

#include <QListWidget>
#include <QPushButton>

namespace {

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
};

QTEST_MAIN(TestShoppingCommand)
#include "test_shoppingcommand.moc"
