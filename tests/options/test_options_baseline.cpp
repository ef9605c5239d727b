// What each opening of the options dialog shows, and when OK and Apply are enabled: the print
// style in effect, the baseline taken at activation, Apply's new baseline, Cancel.

#include "OptionsFixture.h"

#include "platform/Hints.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QSet>
#include <QtTest>

// Drives the options dialog with clicks and key presses and compares it with the fixture's view
// and print style. Values are put into those two before open(), because that is when the dialog
// loads them. Changes then stay inside the dialog until OK or Apply carries them out, and Cancel
// drops them. The string from buttons() shows how the dialog stands against its baseline: "11"
// when the last change left a difference, "00" when it left none. Tests that open twice check that
// nothing leaks from one opening into the next.
class TestOptionsBaseline : public OptionsFixture
{
    Q_OBJECT

private slots:
    void firstOpeningShowsThePrintStyleInEffect()
    {
        // The three switches are not all alike, so a box that ignored its setting would show. They
        // must be set before open(), which loads the boxes from them.
        view->toolbar = false;
        view->statusBar = true;
        platform::hints::setEnabled(false);
        open();
        QCOMPARE(buttons(), QStringLiteral("00"));
        QCOMPARE(box(1)->isChecked(), false);
        QCOMPARE(box(2)->isChecked(), false);
        QCOMPARE(box(3)->isChecked(), true);
        QCOMPARE(fonts()->currentText(), QStringLiteral("Courier New"));
        // The name is shown as edit text with no list entry selected, so the index is -1 even when
        // the list holds that font. Code that needs the font in effect cannot take it from the
        // index.
        QCOMPARE(fonts()->currentIndex(), -1);
        QCOMPARE(colours()->currentText(), QStringLiteral("Black"));
        QCOMPARE(size()->value(), 12);
        QCOMPARE(styles()->currentText(), QStringLiteral("Normal"));
        // QFont::family() gives back the family asked for, not the one the system matched, so this
        // holds on a machine without Courier New too.
        QCOMPARE(sample()->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(sample()->font().pointSize(), 12);
        QVERIFY(!sample()->font().bold() && !sample()->font().italic() &&
                !sample()->font().underline());
        QCOMPARE(sampleColour(), QColor(0, 0, 0));
    }

    void okAfterOnlyACheckBoxLeavesThePrintStyleAlone()
    {
        // A name no font on this system has: kept as it stands, not as the family put in for it.
        style->PrintFontName = QStringLiteral("No Such Font");
        // Colour, size and style all differ from the black, 12 and Normal of a fresh fixture. If
        // OK wrote defaults or list positions instead of the loaded values, the comparisons after
        // it would fail.
        style->PrintFontColor = QColor(0, 128, 128);
        style->PrintFontSize = 20;
        style->PrintFontStyle = print::TitleStyle::Underline;
        open();
        QCOMPARE(fonts()->currentText(), QStringLiteral("No Such Font"));
        QCOMPARE(colours()->currentText(), QStringLiteral("Teal"));
        QCOMPARE(size()->value(), 20);
        QCOMPARE(styles()->currentText(), QStringLiteral("Underline"));
        QVERIFY(sample()->font().underline());
        QCOMPARE(sample()->font().pointSize(), 20);
        // The box is the only difference from the baseline. It is what enables OK, while the print
        // choices stay as they were loaded.
        box(1)->click();
        QCOMPARE(buttons(), QStringLiteral("11"));
        ok()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(style->PrintFontName, QStringLiteral("No Such Font"));
        QCOMPARE(style->PrintFontColor, QColor(0, 128, 128));
        QCOMPARE(style->PrintFontSize, 20);
        QCOMPARE(style->PrintFontStyle, print::TitleStyle::Underline);
        QCOMPARE(view->toolbar, false);
        // Exactly one write, in the order toolbar, hints, status line: only the first is off.
        QCOMPARE(view->writes, (QList<std::array<bool, 3>>{{false, true, true}}));
    }

    // Steps: "box1" clicks a check box, "up"/"down" press the key in the size field,
    // "colour:Red" and "style:Bold" pick an entry, "font:0"/"font:1" pick the first or second
    // font, "type:xyz" types into the font list's edit field, "typecolour:xyz" into the
    // colour's. After each step: OK and Apply enabled (1) or not (0).
    void enabling_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("untick toolbar, tick again")
            << QStringList{"box1", "box1"} << QStringList{"11", "00"};
        QTest::newRow("untick hints, tick again")
            << QStringList{"box2", "box2"} << QStringList{"11", "00"};
        QTest::newRow("untick status line, tick again")
            << QStringList{"box3", "box3"} << QStringList{"11", "00"};
        // The size goes 12, 13, 14, 13, 12, yet the buttons stay enabled throughout because the
        // toolbar box still differs. Only the last click brings everything back to the baseline,
        // so the dialog has to compare all its values, not just the one changed last.
        QTest::newRow("untick, size away and back, tick")
            << QStringList{"box1", "up", "up", "down", "down", "box1"}
            << QStringList{"11", "11", "11", "11", "11", "00"};
        QTest::newRow("two boxes, back one at a time")
            << QStringList{"box1", "box3", "box1", "box3"} << QStringList{"11", "11", "11", "00"};
        QTest::newRow("size away and back") << QStringList{"up", "down"} << QStringList{"11", "00"};
        QTest::newRow("another font, then the first")
            << QStringList{"font:1", "font:0"} << QStringList{"11", "00"};
        // Picking the font already in effect moves the index from -1 to a real entry but leaves
        // the name equal to the baseline, so it is no change.
        QTest::newRow("the same font") << QStringList{"font:0"} << QStringList{"00"};
        QTest::newRow("colour away and back")
            << QStringList{"colour:Red", "colour:Black"} << QStringList{"11", "00"};
        QTest::newRow("the same colour") << QStringList{"colour:Black"} << QStringList{"00"};
        QTest::newRow("style away and back")
            << QStringList{"style:Bold", "style:Italic", "style:Normal"}
            << QStringList{"11", "11", "00"};
        QTest::newRow("typed after picking the first font")
            << QStringList{"font:0", "type:x"} << QStringList{"00", "11"};
        // Text typed into the font field counts as a change by itself, unlike text typed into the
        // colour field in the next row, which leaves the buttons disabled.
        QTest::newRow("typed font name") << QStringList{"type:Zz"} << QStringList{"11"};
        QTest::newRow("typed colour name") << QStringList{"typecolour:Re"} << QStringList{"00"};
        // With "Gr" still in the colour field, ticking the box again disables both buttons: the
        // typed colour text does not enter the comparison.
        QTest::newRow("typed then a box back")
            << QStringList{"box1", "typecolour:Gr", "box1"} << QStringList{"11", "11", "00"};
    }

    void enabling()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, states);
        QString font0, font1;
        if (!twoFonts(font0, font1))
            QSKIP("this system offers fewer than two fonts");
        // The baseline font has to be one the list offers, or "font:0" could not return to it. It
        // is set before open() for that reason.
        style->PrintFontName = font0;
        open();
        QCOMPARE(buttons(), QStringLiteral("00"));
        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps.at(i);
            // The part after the colon, so "colour:Red" gives "Red". A step without a colon, such
            // as "box1", gives an empty string and takes its number from the fourth character on.
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith("box"))
                box(step.mid(3).toInt())->click();
            else if (step == "up" || step == "down")
                QTest::keyClick(size(), step == "up" ? Qt::Key_Up : Qt::Key_Down);
            else if (step.startsWith("font:"))
                pick(fonts(), arg == "0" ? font0 : font1);
            else if (step.startsWith("colour:"))
                pick(colours(), arg);
            else if (step.startsWith("style:"))
                pick(styles(), arg);
            else if (step.startsWith("type:"))
                QTest::keyClicks(fonts()->lineEdit(), arg);
            else if (step.startsWith("typecolour:"))
                QTest::keyClicks(colours()->lineEdit(), arg);
            // A check that fails inside a called helper ends only that helper, so the loop has to
            // stop here itself. Otherwise later steps would run on a dialog in the wrong state.
            QVERIFY(!QTest::currentTestFailed());
            // Steps and states are matched by position, so a row needs a state for each step.
            QVERIFY2(buttons() == states.at(i),
                     qPrintable(QStringLiteral("after %1: %2").arg(step, buttons())));
        }
    }

    void applyActsAtOnceAndTakesANewBaseline()
    {
        open();
        box(1)->click();
        box(2)->click();
        QTest::keyClick(size(), Qt::Key_Up);
        apply()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(view->toolbar, false);
        QCOMPARE(platform::hints::enabled(), false);
        QCOMPARE(view->statusBar, true);
        QCOMPARE(style->PrintFontSize, 13);
        QCOMPARE(view->writes, (QList<std::array<bool, 3>>{{false, false, true}}));
        QCOMPARE(view->styleWrites, QList<print::PrintStyle>({*style}));
        // The comparison above would also hold if both sides had the old size. The literal 13, one
        // step up from 12, rules that out.
        QCOMPARE(view->styleWrites.at(0).PrintFontSize, 13);
        // Apply takes the new baseline but does not look at the buttons again, so they stay
        // enabled until the next change is compared.
        QCOMPARE(buttons(), QStringLiteral("11"));
        // The new baseline: the toolbar ticked differs from it, unticked again equals it.
        box(1)->click();
        QCOMPARE(buttons(), QStringLiteral("11"));
        box(1)->click();
        QCOMPARE(buttons(), QStringLiteral("00"));
    }

    void cancelledSizeDoesNotComeBack()
    {
        open();
        // Eight steps of one point from 12 give 20, well within the upper limit of 36.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(size(), Qt::Key_Up);
        QCOMPARE(size()->value(), 20);
        pick(colours(), "Red");
        pick(styles(), "Bold");
        cancel()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(style->PrintFontSize, 12);
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        QVERIFY(view->writes.isEmpty());
        QVERIFY(view->styleWrites.isEmpty());

        open();
        QCOMPARE(size()->value(), 12);
        QCOMPARE(sample()->font().pointSize(), 12);
        QCOMPARE(colours()->currentText(), QStringLiteral("Black"));
        QCOMPARE(sampleColour(), QColor(0, 0, 0));
        QCOMPARE(styles()->currentText(), QStringLiteral("Normal"));
        QVERIFY(!sample()->font().bold());
        QCOMPARE(buttons(), QStringLiteral("00"));
        // With nothing changed OK is disabled, and click() on a disabled button does nothing. The
        // box enables it, so that OK would write the cancelled 20, Red and Bold if the dialog
        // still held them.
        box(3)->click();
        ok()->click();
        QCOMPARE(style->PrintFontSize, 12);
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        QCOMPARE(style->PrintFontStyle, print::TitleStyle::Normal);
    }

    void eachOpeningReloadsTheBoxesAndTheFontList()
    {
        open();
        box(1)->click();
        // Emptying the list makes the second opening prove that it fills the list again, not
        // merely that it leaves the old entries in place.
        fonts()->clear();
        cancel()->click();
        view->statusBar = false;
        open();
        QCOMPARE(box(1)->isChecked(), true);
        QCOMPARE(box(3)->isChecked(), false);
        QStringList items;
        for (int i = 0; i < fonts()->count(); ++i)
            items << fonts()->itemText(i);
        // Each family once, by its plain name: without the foundry that the font system puts in
        // brackets behind a family several foundries make ("C059 [urw]").
        QStringList families = QFontDatabase::families();
        // Private families are the system's internal fonts, which are not meant to be offered to
        // users, so the expected set leaves them out.
        families.removeIf([](const QString& f) { return QFontDatabase::isPrivateFamily(f); });
        QSet<QString> plain;
        // "C059 [urw]" is cut before " [" to "C059". A name ending in a bracket with no " [" in it
        // gives -1, and left(-1) returns the whole name.
        for (const QString& f : families)
            plain << (f.endsWith(QLatin1Char(']')) ? f.left(f.lastIndexOf(QStringLiteral(" [")))
                                                   : f);
        QCOMPARE(QSet<QString>(items.begin(), items.end()), plain);
        // Equal sets alone would hide a family listed twice; equal counts as well mean each
        // appears once.
        QCOMPARE(items.size(), plain.size());
        for (int i = 1; i < items.size(); ++i)
            QVERIFY(items.at(i - 1).compare(items.at(i), Qt::CaseInsensitive) <= 0);
        QCOMPARE(fonts()->currentIndex(), -1);
        QCOMPARE(fonts()->currentText(), QStringLiteral("Courier New"));
    }

    void switchingBackFromAnotherProgramKeepsTheBaseline()
    {
        open();
        box(1)->click();
        // sendEvent() delivers at once and does not take ownership, so events on the stack will
        // do. The pair imitates leaving the program and coming back.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(dialog.get(), &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(dialog.get(), &activate);
        // Had this activation taken a new baseline, the unticked box would be part of it and the
        // buttons would be "00".
        QCOMPARE(buttons(), QStringLiteral("11"));
        QCOMPARE(box(1)->isChecked(), false);
    }
};

QTEST_MAIN(TestOptionsBaseline)
#include "test_options_baseline.moc"
