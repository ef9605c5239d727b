// Edit > Scale Recipe... on the active recipe window, as a user works it: the servings the
// recipe states, another number typed, the scaled lines beside the originals, "Put into the
// Recipe", and Ctrl+Z taking it back. Nothing is written to the file.

#include "Fixture.h"

#include "kitchen/ScaleDialog.h"
#include "platform/Memo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Works the Scale Recipe dialog with key presses and mouse clicks, for the most part from the menu
// of a MainFixture window. Each script is handed to whenModal before trigger() opens the dialog;
// it copies what it sees into local variables, ends by clicking a button, and the checks follow
// after trigger(). Tests that open the pancake file write it first, and two of them read it back
// to show that scaling leaves it alone. The last test builds ScaleDialog directly, to try limits
// and messages.
constexpr char kPancakesBytes[] = "\0\0Pancakes\0\0"
                                  "2 cups flour\r\n1 egg\r\nsalt to taste\0\0"
                                  "Serves 2\r\nMix and fry.\0\0\0\0";
// The size is given because the text is full of zero bytes, at which a plain C string would end;
// the 1 taken off is the terminator. Each of the five fields ends in two zero bytes, the date and
// the source being empty. The literal is split before "2 cups" because \0 followed by 2 would be
// read as one octal escape.
const QByteArray kPancakes(kPancakesBytes, sizeof kPancakesBytes - 1);

// Finds a widget of the dialog by object name and type. findChild gives null when either differs,
// so these names must change together with the dialog's.
template <typename T> T* child(QWidget* dialog, const char* name)
{
    return dialog->findChild<T*>(QLatin1String(name));
}

} // namespace

class TestScaleCommand : public QObject
{
    Q_OBJECT
private slots:
    void theEditMenuOffersIt()
    {
        MainFixture m;
        m.newRecipe({.name = QStringLiteral("Tea")});
        // Both menus must end in the same three entries.
        for (const char* menu : {"Edit", "Edit1"}) {
            const QList<QAction*> items = m.form->item(QLatin1String(menu))->menu()->actions();
            // The count comes first: if it is wrong the test stops here, before the fixed
            // positions below are used.
            QCOMPARE(items.size(), 12);
            QVERIFY(items[9]->isSeparator());
            QCOMPARE(items[10]->text(), QStringLiteral("&Scale Recipe..."));
            QVERIFY(items[10]->isEnabled());
            QCOMPARE(items[11]->text(), QStringLiteral("Add to Shopping &List"));
        }
    }

    void scaledToServingsPutIntoTheRecipeAndUndone()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("Pancakes.txt");
        writeBytes(path, kPancakes);
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        w->Memo1->setFocus();
        // Remembered so that the end of the test can show that no further message box appeared.
        const qsizetype boxes = m.dialogs.shown.size();

        QString title, shownFrom, scaled;
        whenModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* to = child<QSpinBox>(dialog, "ToServings");
            // The 2 comes from "Serves 2" in the directions.
            shownFrom = QString::number(child<QSpinBox>(dialog, "FromServings")->value());
            to->setFocus();
            // Selects the number already there, so that the 3 replaces it and is not added to it.
            QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(to, QStringLiteral("3"));
            // Read before the click below, which closes the dialog.
            scaled = child<QPlainTextEdit>(dialog, "Scaled")->toPlainText();
            QTest::mouseClick(child<QPushButton>(dialog, "PutIntoRecipe"), Qt::LeftButton);
        });
        m.trigger("ScaleRecipe1");
        QCOMPARE(title, QStringLiteral("Scale Recipe"));
        QCOMPARE(shownFrom, QStringLiteral("2"));
        // From 2 servings to 3 is a factor of 3/2, so 1 egg becomes 1½. The pane separates lines
        // with \n, the recipe's field with \r\n.
        QCOMPARE(scaled, QStringLiteral("3 cups flour\n1½ egg\nsalt to taste"));
        QCOMPARE(w->Memo1->text(), QStringLiteral("3 cups flour\r\n1½ egg\r\nsalt to taste"));
        QCOMPARE(readBytes(path), kPancakes);

        // One undo step brings the original lines back.
        w->Memo1->setFocus();
        // A single Ctrl+Z must do, so the new lines have to go in as one change.
        QTest::keyClick(w->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Memo1->text(), QStringLiteral("2 cups flour\r\n1 egg\r\nsalt to taste"));
        QCOMPARE(m.dialogs.shown.size(), boxes);
    }

    // A recipe just opened has the focus in its date, and Edit > Undo goes to the field with the
    // focus: after "Put into the Recipe" the ingredients have it, so Undo takes the lines back.
    void undoAfterPutIntoTheRecipeFromAnotherField()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("Pancakes.txt");
        writeBytes(path, kPancakes);
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        // The focus arrives through the event loop, hence the waiting form. The cast gives both
        // sides the same type, as the macro demands.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit1));

        whenModal([&](QWidget* dialog) {
            auto* to = child<QSpinBox>(dialog, "ToServings");
            to->setFocus();
            QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(to, QStringLiteral("4"));
            QTest::mouseClick(child<QPushButton>(dialog, "PutIntoRecipe"), Qt::LeftButton);
        });
        m.trigger("ScaleRecipe1");
        QCOMPARE(w->Memo1->text(), QStringLiteral("4 cups flour\r\n2 egg\r\nsalt to taste"));
        // The window manager hands the focus back to the main window as the dialog closes.
        m.form->activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Memo1));

        // Goes through the menu, which acts on the field with the focus, and not through a key
        // sent to Memo1.
        m.trigger("Undo1");
        QCOMPARE(w->Memo1->text(), QStringLiteral("2 cups flour\r\n1 egg\r\nsalt to taste"));
        QCOMPARE(readBytes(path), kPancakes);
    }

    // Alt+S and Alt+F choose how to scale and take the user into that choice's field, so what
    // is typed next is the number of servings or the factor.
    void eachChoicesKeyGoesToItsField()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("Pancakes.txt");
        writeBytes(path, kPancakes);
        QVERIFY(m.open(path));
        QStringList seen;
        whenModal([&](QWidget* dialog) {
            // Shortcuts reach the dialog only once it is the active window.
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            for (const auto& [key, typed] :
                 {std::pair{Qt::Key_S, "1"}, std::pair{Qt::Key_F, "3"}}) {
                QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
                // Asked for again, because the shortcut has just moved the focus.
                QWidget* focus = QApplication::focusWidget();
                // No Ctrl+A is sent here: the shortcut itself must leave the field's contents
                // selected, or the 1 would be added to the 2 already there.
                QTest::keyClicks(focus, QLatin1String(typed));
                seen << focus->accessibleName() + QStringLiteral(" | ") +
                            (child<QRadioButton>(dialog, "ByFactor")->isChecked() ? "factor"
                                                                                  : "servings") +
                            QStringLiteral(" | ") +
                            child<QPlainTextEdit>(dialog, "Scaled")->toPlainText();
            }
            QTest::mouseClick(child<QPushButton>(dialog, "Close"), Qt::LeftButton);
        });
        m.trigger("ScaleRecipe1");
        // From 1 serving (typed over the recipe's 2) to the 4 proposed; then by a factor of 3.
        QCOMPARE(seen, QStringList({"From servings | servings | 8 cups flour\n4 egg\nsalt to taste",
                                    "Factor | factor | 6 cups flour\n3 egg\nsalt to taste"}));
    }

    void aFactorThatIsNoNumberChangesNothing()
    {
        MainFixture m;
        m.show();
        TMDIChild* w = m.newRecipe(
            {.name = QStringLiteral("Tea"), .ingredients = QStringLiteral("2 tsp tea")});
        // Starts as true, so that the check below fails if the script never ran.
        bool putEnabled = true;
        QString message, scaled, converted;
        whenModal([&](QWidget* dialog) {
            auto* factor = child<QComboBox>(dialog, "Factor");
            factor->lineEdit()->setFocus();
            factor->lineEdit()->selectAll();
            // 2 tsp × 1½ = 3 tsp.
            QTest::keyClicks(factor->lineEdit(), QStringLiteral("1½"));
            scaled = child<QPlainTextEdit>(dialog, "Scaled")->toPlainText();
            auto* convert = child<QCheckBox>(dialog, "Convert");
            convert->setFocus();
            QTest::keyClick(convert, Qt::Key_Space);
            // Conversion works on the scaled amount: 3 tsp is about 14.8 ml, shown as 15.
            converted = child<QPlainTextEdit>(dialog, "Scaled")->toPlainText();
            factor->lineEdit()->selectAll();
            QTest::keyClicks(factor->lineEdit(), QStringLiteral("lots"));
            putEnabled = child<QPushButton>(dialog, "PutIntoRecipe")->isEnabled();
            message = child<QLabel>(dialog, "Message")->text();
            QTest::mouseClick(child<QPushButton>(dialog, "Close"), Qt::LeftButton);
        });
        m.trigger("ScaleRecipe2");
        QCOMPARE(scaled, QStringLiteral("3 tsp tea"));
        QCOMPARE(converted, QStringLiteral("15 ml tea"));
        QVERIFY(!putEnabled);
        QCOMPARE(message, QStringLiteral("Type a number above zero, such as 2, 1.5 or ½."));
        // The dialog was left with Close, so the recipe keeps its line.
        QCOMPARE(w->Memo1->text(), QStringLiteral("2 tsp tea"));
    }

    // What is typed into the factor or a servings field, and the words under the panes: a
    // number refused says why, with nothing scaled and nothing to copy, print or put in.
    void whatIsTypedAndWhatTheDialogSays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("scaled");
        const QString noNumber = QStringLiteral("Type a number above zero, such as 2, 1.5 or ½.");
        const QString tooLarge =
            QStringLiteral("The factor is too large: type a number up to 999999999.");
        const QString tooMany =
            QStringLiteral("That is too many servings: type a number up to 1000.");
        QTest::newRow("no number") << "Factor"
                                   << "lots" << noNumber << "";
        QTest::newRow("zero") << "Factor"
                              << "0" << noNumber << "";
        QTest::newRow("nothing over zero") << "Factor"
                                           << "1/0" << noNumber << "";
        // The largest factor accepted: 2 cups × 999999999 = 1999999998. An empty message means
        // that the number is accepted.
        QTest::newRow("the largest factor") << "Factor"
                                            << "999999999"
                                            << ""
                                            << "1999999998 cups milk\nsalt";
        QTest::newRow("a factor too large") << "Factor"
                                            << "99999999999" << tooLarge << "";
        // The fraction must not hide the reason: the whole part alone is already too large.
        QTest::newRow("too large, with a fraction") << "Factor"
                                                    << "12345678901 ½" << tooLarge << "";
        // Too many digits under the line make the value tiny and not large, so the general message
        // applies.
        QTest::newRow("too long a fraction") << "Factor"
                                             << "1/99999999999" << noNumber << "";
        // The dialog starts from 4 servings: 1000 / 4 = 250, and 250 × 2 cups = 500.
        QTest::newRow("the most servings") << "ToServings"
                                           << "1000"
                                           << ""
                                           << "500 cups milk\nsalt";
        // One above the limit. The field has to accept the digits, or the message could not
        // appear.
        QTest::newRow("too many servings") << "ToServings"
                                           << "1001" << tooMany << "";
        QTest::newRow("from too many servings") << "FromServings"
                                                << "5000" << tooMany << "";
    }

    void whatIsTypedAndWhatTheDialogSays()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, scaled);
        kitchen::ScaleDialog dialog(QStringLiteral("2 cups milk\r\nsalt"), 4, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Keys go to the line edit inside the combo box. The cast gives both branches of the
        // choice one pointer type.
        QWidget* into = field == QLatin1String("Factor")
                            ? child<QComboBox>(&dialog, "Factor")->lineEdit()
                            : static_cast<QWidget*>(child<QSpinBox>(&dialog, qPrintable(field)));
        into->setFocus();
        QTest::keyClick(into, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(into, typed);
        QCOMPARE(child<QLabel>(&dialog, "Message")->text(), message);
        QCOMPARE(child<QPlainTextEdit>(&dialog, "Scaled")->toPlainText(), scaled);
        // The three buttons are enabled exactly when there is no message.
        for (const char* button : {"Copy", "Print", "PutIntoRecipe"})
            QCOMPARE(child<QPushButton>(&dialog, button)->isEnabled(), message.isEmpty());
        // The field shows what was typed, every digit of it.
        const QString shown = field == QLatin1String("Factor")
                                  ? child<QComboBox>(&dialog, "Factor")->currentText()
                                  : child<QSpinBox>(&dialog, qPrintable(field))->text();
        // A refused number is not pulled back to the limit: 1001 stays 1001 in the field.
        QCOMPARE(shown, typed);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestScaleCommand)
#include "test_scalecommand.moc"
