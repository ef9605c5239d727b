// Shift+F10 brings up the menu of the control that has the focus, as the Menu key does, with the
// key installed as at start-up.

#include "platform/ContextMenuKey.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

class TestContextMenuKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::installContextMenuKey(*qApp); }

    void cleanup()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // A field's and a memo's own menu, for the key and for keys that are not it.
    void fieldsMenu_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("field, Shift+F10")
            << false << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("memo, Shift+F10")
            << true << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("field, F10") << false << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
        QTest::newRow("field, Ctrl+Shift+F10")
            << false << int(Qt::Key_F10) << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
        QTest::newRow("memo, Shift+F9")
            << true << int(Qt::Key_F9) << int(Qt::ShiftModifier) << false;
    }

    void fieldsMenu()
    {
        QFETCH(bool, memo);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(QStringLiteral("Ground cinnamon"), &window);
        auto* text = new QPlainTextEdit(QStringLiteral("Boil\nStir"), &window);
        layout->addWidget(field);
        layout->addWidget(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* control = memo ? static_cast<QWidget*>(text) : field;
        control->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control);

        QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!opens) {
            QVERIFY(!menu);
            // The key went on to the control as any other key.
            QCOMPARE(memo ? text->toPlainText() : field->text(),
                     memo ? QStringLiteral("Boil\nStir") : QStringLiteral("Ground cinnamon"));
            return;
        }
        // The control's own menu, its items and all.
        QVERIFY(menu);
        // (a memo's menu belongs to the part of it that shows the text)
        QVERIFY(menu->parentWidget() == control || control->isAncestorOf(menu->parentWidget()));
        QVERIFY(menu->actions().size() > 5);
        QVERIFY(menu->isVisible());
        // Pressed again while it is up, the menu takes the key: no second menu.
        QTest::keyClick(menu, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(QApplication::activePopupWidget(), menu);
        QCOMPARE(window.findChildren<QMenu*>().size(), 1);
    }

    // A list whose menu the window makes itself gets it about its current row.
    void listsMenuAtItsCurrentRow()
    {
        QTreeWidget list;
        for (const char* name : {"Soups", "Cakes", "Drinks"})
            list.addTopLevelItem(new QTreeWidgetItem(QStringList(QLatin1String(name))));
        list.setCurrentItem(list.topLevelItem(2));
        list.setContextMenuPolicy(Qt::CustomContextMenu);
        QSignalSpy asked(&list, &QWidget::customContextMenuRequested);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(asked.size(), 1);
        const QPoint at = asked.at(0).at(0).toPoint();
        // (a list's place is where its rows are shown, as for a right click)
        QVERIFY(list.visualItemRect(list.topLevelItem(2)).contains(at));
    }
};

QTEST_MAIN(TestContextMenuKey)
#include "test_contextmenukey.moc"
