// The print choices of the options dialog: colours, title styles, sizes and fonts, what the sample
// shows and what OK makes the print style.

#include "OptionsFixture.h"

#include "options/PrintChoices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

// Follows each print choice from its control to the sample and, through OK, to the print style. A
// picked entry changes the sample at once, but the print style keeps its old value until OK. Text
// that is merely typed is treated differently: it leaves the sample alone, and in the font field
// it enables the buttons without becoming the print font. The font list's entries are tested apart
// from the dialog, by calling the function that makes them.
class TestOptionsPrintChoices : public OptionsFixture
{
    Q_OBJECT

private slots:
    void fontListEntries_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("foundries of one family")
            << QStringList{"C059 [urw]", "C059 [UKWN]", "D050000L [URW ]", "D050000L [urw]"}
            << QStringList{"C059", "D050000L"};
        // The bare name and its foundry form merge into one entry, while "Nimbus Sans Narrow" is a
        // different family and stays.
        QTest::newRow("a family beside its foundries")
            << QStringList{"Nimbus Sans [urw]", "Nimbus Sans", "Nimbus Sans Narrow [UKWN]"}
            << QStringList{"Nimbus Sans", "Nimbus Sans Narrow"};
        // In a case-sensitive order "courier 10 Pitch" would come last, since small letters sort
        // after capitals. Ignoring case, it goes before "Courier New" because "1" sorts before
        // "n".
        QTest::newRow("alphabetical whatever the case")
            << QStringList{"courier 10 Pitch", "Courier New", "Bitstream Charter", "DejaVu Sans"}
            << QStringList{"Bitstream Charter", "courier 10 Pitch", "Courier New", "DejaVu Sans"};
        // Only a bracket at the end with a space before it is a foundry. "[Sans]" has no space
        // before it and the other two have text after it, so all three stay whole.
        QTest::newRow("brackets that are no foundry")
            << QStringList{"[Sans]", "Fo[o] Bar", "Serif [x] Pro"}
            << QStringList{"[Sans]", "Fo[o] Bar", "Serif [x] Pro"};
        QTest::newRow("names in any language")
            << QStringList{"IPAGothic [IPA ]", "IPAゴシック", "Παλιά"}
            << QStringList{"IPAGothic", "IPAゴシック", "Παλιά"};
    }
    void fontListEntries()
    {
        QFETCH(QStringList, families);
        QFETCH(QStringList, entries);
        QCOMPARE(options::fontListEntries(families), entries);
    }

    void eachColour_data()
    {
        // Black has no row: it is the colour already in effect, so picking it would leave OK
        // disabled.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Aqua") << "Aqua" << QColor(0, 255, 255);
        QTest::newRow("Blue") << "Blue" << QColor(0, 0, 255);
        QTest::newRow("Fuchsia") << "Fuchsia" << QColor(255, 0, 255);
        QTest::newRow("Gray") << "Gray" << QColor(128, 128, 128);
        // Green is the half-bright one and Lime the full 255, so Qt::green, which is 0,255,0,
        // would be wrong here.
        QTest::newRow("Green") << "Green" << QColor(0, 128, 0);
        QTest::newRow("Lime") << "Lime" << QColor(0, 255, 0);
        QTest::newRow("Maroon") << "Maroon" << QColor(128, 0, 0);
        QTest::newRow("Navy") << "Navy" << QColor(0, 0, 128);
        QTest::newRow("Olive") << "Olive" << QColor(128, 128, 0);
        QTest::newRow("Purple") << "Purple" << QColor(128, 0, 128);
        QTest::newRow("Red") << "Red" << QColor(255, 0, 0);
        QTest::newRow("Silver") << "Silver" << QColor(192, 192, 192);
        QTest::newRow("Teal") << "Teal" << QColor(0, 128, 128);
    }

    // The sample takes the colour at once; OK makes it the print colour and writes mjl.ini from
    // the three boxes.
    void eachColour()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        // One switch is off so that the three written values are not all alike.
        view->statusBar = false;
        open();
        pick(colours(), name);
        QCOMPARE(sampleColour(), colour);
        QCOMPARE(buttons(), QStringLiteral("11"));
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        ok()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(style->PrintFontColor, colour);
        // The boxes are written even though only the colour changed.
        QCOMPARE(view->writes, (QList<std::array<bool, 3>>{{true, true, false}}));
        // The print style in effect is kept for the next run.
        QCOMPARE(view->styleWrites, QList<print::PrintStyle>({*style}));
    }

    void boldThenItalicIsItalicAlone()
    {
        open();
        pick(styles(), "Bold");
        QVERIFY(sample()->font().bold());
        // The title styles exclude each other, so each pick has to clear the attribute set by the
        // one before. Adding to the sample's font would leave it bold and italic here.
        pick(styles(), "Italic");
        QVERIFY(sample()->font().italic());
        QVERIFY(!sample()->font().bold());
        QVERIFY(!sample()->font().underline());
        pick(styles(), "Underline");
        QVERIFY(sample()->font().underline() && !sample()->font().italic());
        pick(styles(), "Italic");
        ok()->click();
        QCOMPARE(style->PrintFontStyle, print::TitleStyle::Italic);
    }

    void typedStyleLeavesTheStyleAndStillChecks()
    {
        open();
        pick(styles(), "Bold");
        // This shortens the text to "Bol" but picks nothing, so Bold stays the choice and still
        // differs from the baseline.
        QTest::keyClick(styles()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(sample()->font().bold());
        QCOMPARE(buttons(), QStringLiteral("11"));
        pick(styles(), "Normal");
        QCOMPARE(buttons(), QStringLiteral("00"));
        // Typing the start of "Bold" does not select it: the choice stays Normal and the buttons
        // stay disabled.
        QTest::keyClicks(styles()->lineEdit(), "Bol");
        QVERIFY(!sample()->font().bold());
        QCOMPARE(buttons(), QStringLiteral("00"));
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("up at 36") << 36 << int(Qt::Key_Up) << 36;
        QTest::newRow("down at 8") << 8 << int(Qt::Key_Down) << 8;
        QTest::newRow("up at 35") << 35 << int(Qt::Key_Up) << 36;
        QTest::newRow("down at 9") << 9 << int(Qt::Key_Down) << 8;
        // An ordinary spin box moves ten steps on Page Up, from 12 to 22. Here the key has to do
        // nothing.
        QTest::newRow("page up") << 12 << int(Qt::Key_PageUp) << 12;
    }

    void sizeLimits()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        style->PrintFontSize = start;
        open();
        QTest::keyClick(size(), Qt::Key(key));
        QCOMPARE(size()->value(), expected);
        QCOMPARE(sample()->font().pointSize(), expected);
        // At a limit the value does not move, so nothing differs: up at 36 gives "00", while up
        // from 35 to 36 gives "11".
        QCOMPARE(buttons(), expected == start ? QStringLiteral("00") : QStringLiteral("11"));
    }

    void sizeCannotBeTypedOrPasted()
    {
        open();
        size()->setFocus();
        QTest::keyClick(size(), Qt::Key_End);
        // A "5" after 12 would make 125, which the limit of 36 refuses anyway. The Backspace that
        // follows is the stronger check, as it would leave "1".
        QTest::keyClicks(size(), "5");
        QTest::keyClick(size(), Qt::Key_Backspace);
        QTest::keyClick(size(), Qt::Key_Return);
        // 20 lies between 8 and 36, so the range alone would not keep it out; the field has to
        // refuse the paste itself.
        QGuiApplication::clipboard()->setText(QStringLiteral("20"));
        QTest::keyClick(size(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(size(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(size(), Qt::Key_Return);
        QCOMPARE(size()->value(), 12);
        // In a spin box the text can differ from the value until it is committed, so both are
        // compared.
        QCOMPARE(size()->text(), QStringLiteral("12"));
        QCOMPARE(buttons(), QStringLiteral("00"));
    }

    void typingAFontNameLeavesTheSample()
    {
        open();
        const QFont before = sample()->font();
        QTest::keyClicks(fonts()->lineEdit(), "Ari");
        QCOMPARE(buttons(), QStringLiteral("11"));
        QCOMPARE(sample()->font(), before);
        QCOMPARE(sample()->font().family(), QStringLiteral("Courier New"));
        // OK is enabled by the typed text, yet it stores the font last in effect, since no entry
        // was picked.
        ok()->click();
        QCOMPARE(style->PrintFontName, QStringLiteral("Courier New"));
    }

    // A font name in any language is taken as typed.
    void fontFieldTakesAnyLanguage()
    {
        open();
        const QString typed = QStringLiteral("Шрифт Γραμματοσειρά ゴシック 😀");
        // With the old name selected, the typed text replaces it instead of being added to it.
        fonts()->lineEdit()->selectAll();
        typeText(fonts()->lineEdit(), typed);
        QCOMPARE(fonts()->currentText(), typed);
        QCOMPARE(buttons(), QStringLiteral("11"));
    }

    void pickedFontGoesToTheSampleAndThePrintStyle()
    {
        QString font0, font1;
        if (!twoFonts(font0, font1))
            QSKIP("this system offers fewer than two fonts");
        open();
        pick(fonts(), font1);
        // This compares the family asked for, so it shows that the pick reached the sample, not
        // which font the system draws with.
        QCOMPARE(sample()->font().family(), font1);
        ok()->click();
        QCOMPARE(style->PrintFontName, font1);
    }
};

QTEST_MAIN(TestOptionsPrintChoices)
#include "test_options_printchoices.moc"
