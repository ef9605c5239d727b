// The options dialog's form: its caption, size and controls, their places, texts and hints, the
// tab order, and no tooltips of its own.

#include "OptionsFixture.h"

#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

// Opens the dialog and reads its widgets back by object name, comparing them with fixed pixel
// values and texts. The controls are checked from a table, one row per widget and a fresh opening
// for each row, with allowances where the system's font decides a width. Two further tests go
// beyond single widgets: one walks the ring of the focus chain, the other sends the same tooltip
// event twice with only the window's hint setting changed in between.
class TestOptionsForm : public OptionsFixture
{
    Q_OBJECT

private slots:
    void form()
    {
        open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options for Marjolet"));
        QCOMPARE(dialog->size(), QSize(427, 177));
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(platform::help::contextOf(dialog.get()), 1005);
        QCOMPARE(platform::help::fileOf(dialog.get()), platform::programDir() + "/mjl.hlp");
        QVERIFY(dialog->isModal());
        // A QDialog lets Return press its default button, and push buttons in it are auto-default
        // unless told otherwise. Both flags must be off on all three buttons, or Return in a field
        // could trigger one.
        QVERIFY(!ok()->isDefault() && !ok()->autoDefault());
        QVERIFY(!cancel()->isDefault() && !cancel()->autoDefault());
        QVERIFY(!apply()->isDefault() && !apply()->autoDefault());
        QCOMPARE(colours()->isEditable() && fonts()->isEditable() && styles()->isEditable(), true);
        QCOMPARE(size()->minimum(), 8);
        QCOMPARE(size()->maximum(), 36);
        QCOMPARE(size()->singleStep(), 1);
        QCOMPARE(w<QLabel>("Label1")->font().bold(), true);
        QCOMPARE(w<QLabel>("Label2")->font().bold(), true);
        QCOMPARE(sample()->parentWidget(), w<QWidget>("Panel1"));
        QCOMPARE(sample()->pos(), QPoint(0, 0));
        // The sample sizes itself to its text and font, so its size is compared with its own hint
        // instead of fixed numbers.
        QCOMPARE(sample()->size(), sample()->sizeHint());

        QStringList colourItems;
        for (int i = 0; i < colours()->count(); ++i)
            colourItems << colours()->itemText(i);
        // The order matters as well as the names: the list is alphabetical, and white and yellow
        // are not offered.
        QCOMPARE(colourItems,
                 QStringList({"Aqua", "Black", "Blue", "Fuchsia", "Gray", "Green", "Lime", "Maroon",
                              "Navy", "Olive", "Purple", "Red", "Silver", "Teal"}));
        QStringList styleItems;
        for (int i = 0; i < styles()->count(); ++i)
            styleItems << styles()->itemText(i);
        QCOMPARE(styleItems, QStringList({"Bold", "Italic", "Normal", "Underline"}));
    }

    void controls_data()
    {
        // Positions are relative to the widget's parent, so Label7, which sits in Panel1, is at
        // 0,0. The text column is compared for labels and buttons only; for the other widgets it
        // is left empty.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // an empty size: the label sizes itself
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Label1") << "Label1" << QRect(8, 8, 0, 0) << "Main:"
                                << "";
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(24, 24, 89, 17) << "Show toolbar"
                                   << "Clicking here will toggle the toolbar on or off";
        QTest::newRow("CheckBox2") << "CheckBox2" << QRect(24, 48, 89, 17) << "Show hints"
                                   << "Clicking here will toggle the hints on or off";
        QTest::newRow("CheckBox3") << "CheckBox3" << QRect(24, 72, 97, 17) << "Show status line"
                                   << "Clicking here will toggle the status bar on or off";
        // Its left edge, 136, is the column line that the check boxes may not cross.
        QTest::newRow("Bevel2") << "Bevel2" << QRect(136, 8, 9, 121) << ""
                                << "";
        QTest::newRow("Label2") << "Label2" << QRect(144, 8, 0, 0) << "Printing:"
                                << "";
        QTest::newRow("Label3") << "Label3" << QRect(152, 32, 0, 0) << "Font:"
                                << "";
        QTest::newRow("ComboBox1") << "ComboBox1" << QRect(184, 24, 233, 21) << ""
                                   << "";
        QTest::newRow("Label4") << "Label4" << QRect(152, 56, 0, 0) << "Color:"
                                << "";
        QTest::newRow("ComboBox2") << "ComboBox2" << QRect(184, 48, 233, 21) << ""
                                   << "";
        QTest::newRow("Label5") << "Label5" << QRect(152, 80, 0, 0) << "Size:"
                                << "";
        QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(184, 72, 41, 22) << ""
                                   << "";
        // The one label that may move, as its text has to fit between the size field and the list
        // at 288. The x given here is its preferred place.
        QTest::newRow("Label6") << "Label6" << QRect(232, 80, 0, 0) << "Title Style:"
                                << "";
        QTest::newRow("ComboBox3") << "ComboBox3" << QRect(288, 72, 129, 21) << ""
                                   << "";
        QTest::newRow("Panel1") << "Panel1" << QRect(152, 96, 265, 33) << ""
                                << "";
        QTest::newRow("Label7") << "Label7" << QRect(0, 0, 0, 0) << "Sample of font"
                                << "";
        QTest::newRow("Bevel1") << "Bevel1" << QRect(8, 128, 409, 9) << ""
                                << "";
        // The numbers run against the places on screen: Button3 is OK, Button2 is Cancel and
        // Button1 is Apply.
        QTest::newRow("Button3") << "Button3" << QRect(8, 144, 75, 25) << "OK"
                                 << "Click here to apply your changes and close this dialog";
        QTest::newRow("Button2") << "Button2" << QRect(96, 144, 75, 25) << "Cancel"
                                 << "";
        QTest::newRow("Button1") << "Button1" << QRect(184, 144, 75, 25) << "Apply"
                                 << "Click here to apply your changes";
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        open();
        QWidget* c = dialog->findChild<QWidget*>(name);
        // findChild() gives null for an unknown name, so this must come before the widget is used.
        QVERIFY(c);
        if (name != QLatin1String("Label6"))
            QCOMPARE(c->pos(), geometry.topLeft());
        if (name == QLatin1String("Label6")) {
            // Where the font allows, at its place; else moved left so it ends before its list.
            QCOMPARE(c->y(), geometry.y());
            // The label may move only to the left. The size field ends at 184 + 41 = 225, so 228
            // is the furthest left it can go and still leave a small gap.
            QVERIFY(c->x() <= geometry.x());
            // (or, in a font too wide even for that, as far left as the size field allows)
            QVERIFY(c->x() == geometry.x() || c->geometry().right() < 288 || c->x() == 228);
        } else if (name.startsWith(QLatin1String("CheckBox"))) {
            // At least its place; wider where the font needs it, up to the column line.
            QCOMPARE(c->height(), geometry.height());
            QVERIFY(c->width() >= geometry.width());
            QVERIFY(c->x() + c->width() <= 136);
            // A box at x 24 has 136 - 24 = 112 pixels. If its text needs 105 it must be at least
            // 105 wide; if it needs 130, it must take the full 112.
            QVERIFY(c->width() >= std::min(c->sizeHint().width(), 136 - c->x()));
        } else if (!geometry.size().isEmpty()) {
            // Reached only by rows with a real size. Labels given as 0 by 0 have their position
            // checked but not their size.
            QCOMPARE(c->size(), geometry.size());
        }
        if (auto* label = qobject_cast<QLabel*>(c))
            QCOMPARE(label->text(), text);
        else if (auto* button = qobject_cast<QAbstractButton*>(c))
            QCOMPARE(button->text(), text);
        // An empty hint is checked too, so a control without one must have neither tip.
        QCOMPARE(c->toolTip(), hint);
        QCOMPARE(c->statusTip(), hint);
    }

    void tabOrder()
    {
        open();
        // By their captions the first three are Apply, Cancel and OK, so the chain starts with the
        // buttons although they stand at the bottom.
        const QStringList expected = {"Button1",   "Button2",   "Button3",   "CheckBox1",
                                      "CheckBox2", "CheckBox3", "ComboBox1", "ComboBox2",
                                      "SpinEdit1", "ComboBox3", "Panel1"};
        QStringList chain;
        QWidget* start = w<QWidget>("Button1");
        QWidget* at = start;
        // The focus chain is a ring, so the walk ends on returning to its start, and testing at
        // the end lets the start itself be recorded. The chain also holds widgets that are not in
        // the expected list, such as the combo boxes' inner edit fields, and those are passed
        // over.
        do {
            if (expected.contains(at->objectName()) && !chain.contains(at->objectName()))
                chain << at->objectName();
            at = at->nextInFocusChain();
        } while (at != start);
        QCOMPARE(chain, expected);
    }

    void dialogShowsNoTooltips()
    {
        open();
        QWidget* target = box(1);
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QVERIFY(!QToolTip::isVisible());
        // The same event does show one in a window that shows hints.
        platform::hints::setWindowShowsHints(dialog.get(), true);
        QApplication::sendEvent(target, &event);
        // The tooltip may take a moment to appear, so this polls for a while instead of checking
        // once.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(),
                 QStringLiteral("Clicking here will toggle the toolbar on or off"));
        // A tooltip is a window of its own and would otherwise outlast this test.
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestOptionsForm)
#include "test_options_form.moc"
