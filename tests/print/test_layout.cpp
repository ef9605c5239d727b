/*
 * Writes scripts and recipes onto a RecordingSurface and compares where the pieces landed, and in
 * which font, with expected values. The first tests drive a TextDevice directly: set the font,
 * open, write, close, then read the record. The later ones go through print::printRecipeOn, with
 * the print dialog's answer queued before the call. layout() pins exact positions, while lines()
 * joins pieces into lines and so hides the gaps between them. The scripted dialogs are shared by
 * the tests and cleared before each.
 */
#include "PrintTests.h"

// How a recipe is laid out on the page: the text device's rules over a surface of fixed metrics.

using namespace printtests;
using print::TitleStyle;

class TestLayout : public QObject
{
    Q_OBJECT

    ScriptedDialogs dialogs;

private slots:
    void initTestCase() { requireNoVisiblePrinter(); }
    // Qt Test runs init() and cleanup() around each data row, so answers left over from one row
    // cannot reach the next, and an unexpected dialog fails the row that caused it.
    void init() { dialogs.clear(); }
    void cleanup()
    {
        QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join('\n')));
    }

    // Rows start at size 10: characters are 10 wide and 20 high, and a line of text moves down 20
    // + 2 = 22. A {n} in the script changes the size to n. The expected pieces stand in drawing
    // order, as page@x,y text.
    void layout_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("inside"); // every piece lies within the printable area

        const QSize a(100, 100);
        QTest::newRow("fits") << a << "abc"
                              << "0@0,0 abc" << true;
        QTest::newRow("fits exactly") << a << "abcdefghij"
                                      << "0@0,0 abcdefghij" << true;
        QTest::newRow("cut after the last character that fits")
            << a << "abcdefghijkl"
            << "0@0,0 abcdefghij | 0@0,22 kl" << true;
        // abc takes 30 of the 100, which leaves room for the 7 characters defghij. The {10} keeps
        // the size, yet starts a new piece.
        QTest::newRow("cut behind earlier text")
            << a << "abc{10}defghijklm"
            << "0@0,0 abc | 0@30,0 defghij | 0@0,22 klm" << true;
        QTest::newRow("cut twice") << a << "abcdefghijabcdefghijab"
                                   << "0@0,0 abcdefghij | 0@0,22 abcdefghij | 0@0,44 ab" << true;
        // abcdefghi ends at 90 and an x of size 20 would end at 110, so xy moves down whole. It
        // moves by the 22 of the line it leaves, not by a 42 of its own.
        QTest::newRow("nothing fits behind earlier text") << a << "abcdefghi{20}xy"
                                                          << "0@0,0 abcdefghi | 0@0,22 xy" << true;
        QTest::newRow("line feed") << a << "ab\ncd"
                                   << "0@0,0 ab | 0@0,22 cd" << true;
        // A carriage return ends the piece but moves nothing: b goes on at x 10.
        QTest::newRow("carriage return ignored") << a << "a\rb\r\nc"
                                                 << "0@0,0 a | 0@10,0 b | 0@0,22 c" << true;
        // An empty line moves down by 20, without the 2 that a line of text adds.
        QTest::newRow("empty line counts the character height") << a << "\nab"
                                                                << "0@0,20 ab" << true;
        const QSize b(200, 200);
        QTest::newRow("taller piece sets the height plus 2")
            << b << "a{20}b\nc"
            << "0@0,0 a | 0@10,0 b | 0@0,42 c" << true;
        QTest::newRow("lower piece leaves the height") << b << "{20}a{10}b\nc"
                                                       << "0@0,0 a | 0@20,0 b | 0@0,42 c" << true;
        // Size 21 is 42 high, which is not more than the 40 + 2 already recorded, so c lies at 42
        // and not at 44.
        QTest::newRow("piece not taller than the recorded height leaves it")
            << b << "{20}a{21}b\nc"
            << "0@0,0 a | 0@20,0 b | 0@0,42 c" << true;
        // d would start at 66 and end at 86, inside the page, and still goes to the next one. With
        // a height of 110, in the next row, it stays. Both fit a rule that wants room for two line
        // heights from the new position: 66 + 2 * 22 = 110.
        QTest::newRow("new page when the next line lies too low")
            << a << "a\nb\nc\nd"
            << "0@0,0 a | 0@0,22 b | 0@0,44 c | 1@0,0 d" << true;
        QTest::newRow("a line at the limit stays on the page")
            << QSize(100, 110) << "a\nb\nc\nd"
            << "0@0,0 a | 0@0,22 b | 0@0,44 c | 0@0,66 d" << true;
        // The line feeds reach 20, 40 and 60. As 60 + 2 * 20 is more than 90, the third begins
        // page 1 at 0, and the fourth moves x down to 20.
        QTest::newRow("empty lines break the page too") << QSize(100, 90) << "\n\n\n\nx"
                                                        << "1@0,20 x" << true;
        QTest::newRow("form feed") << a << "ab\fcd"
                                   << "0@0,0 ab | 1@0,0 cd" << true;
        // If the 42 of the first page were carried over, c would lie at 42 instead of 22.
        QTest::newRow("form feed starts a fresh line height")
            << b << "{20}a\f{10}b\nc"
            << "0@0,0 a | 1@0,0 b | 1@0,22 c" << true;
        // Tab stops lie 80 apart, which is eight characters of 10.
        QTest::newRow("tab") << a << "a\tb"
                             << "0@0,0 a | 0@80,0 b" << true;
        QTest::newRow("tab at the left edge") << a << "\tb"
                                              << "0@80,0 b" << true;
        // The text ends exactly on the stop at 80, and the tab goes on to the next one.
        QTest::newRow("tab at a tab stop") << b << "abcdefgh\tb"
                                           << "0@0,0 abcdefgh | 0@160,0 b" << true;
        // The next stop, 160, is past the right edge at 100, so b begins a new line at x 0
        // instead.
        QTest::newRow("tab beyond the right edge") << a << "abcdefgh\tb"
                                                   << "0@0,0 abcdefgh | 0@0,22 b" << true;
        // Each character is 120 wide on a page of 100. At the left edge one is drawn all the same,
        // since moving it down would gain no room. The line is 240 high, so b needs a new page.
        // Both pieces stick out, hence the false.
        QTest::newRow("character wider than the page") << a << "{120}ab"
                                                       << "0@0,0 a | 1@0,0 b" << false;
        // A cut never splits a character as a reader sees it.
        QTest::newRow("emoji at the edge") << a << "abcdefghi😀x"
                                           << "0@0,0 abcdefghi | 0@0,22 😀x" << true;
        // The e alone would end exactly at 100, but the accent counts as another 10 on this
        // surface, so the two move down together.
        QTest::newRow("accent at the edge") << a << "abcdefghie\u0301x"
                                            << "0@0,0 abcdefghi | 0@0,22 e\u0301x" << true;
        // The sequence is 2 + 1 + 2 units, 50 wide, and starts at 70. Its first emoji and the
        // joiner would still fit, yet it moves down whole.
        QTest::newRow("joined emoji at the edge") << a << "abcdefg👩\u200D🍳x"
                                                  << "0@0,0 abcdefg | 0@0,22 👩\u200D🍳x" << true;
        QTest::newRow("emoji wider than the page") << a << "{120}😀b"
                                                   << "0@0,0 😀 | 1@0,0 b" << false;
    }
    void layout()
    {
        QFETCH(QSize, area);
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(bool, inside);

        RecordingSurface surface(area);
        TextDevice device(surface);
        device.setFont({QStringLiteral("Mono"), Qt::black, 10});
        QVERIFY(device.open());
        writeScript(device, script);
        QVERIFY(device.close());
        QCOMPARE(surface.layout(), expected);
        QCOMPARE(surface.jobsEnded, 1);
        if (inside) {
            for (const auto& d : surface.drawn) {
                QVERIFY2(d.at.y() + 2 * d.font.size <= area.height(), qPrintable(d.text));
                // Taking each unit as one font size wide holds only because `wide` is left empty
                // here.
                QVERIFY2(d.at.x() + d.text.size() * d.font.size <= area.width(),
                         qPrintable(d.text));
            }
        }
    }

    // A paragraph far longer than a line, of narrow and wide characters: each line is cut after
    // the last character that fits, as reading it character by character finds it, and the
    // characters measured on the way stay in proportion to the paragraph's, not to its square.
    void longParagraphIsCutWhereItsCharactersFit()
    {
        QString text;
        // The product stays within an int (about 158 million at most), and its remainder makes 3
        // characters in 11 a W. The others are lower case, so none of them is taken for a wide
        // one.
        for (int i = 0; i < 20000; ++i)
            text += (i * 7919) % 11 < 3 ? QLatin1Char('W') : QLatin1Char('a' + i % 26);
        QStringList expected{QString()};
        int x = 0;
        for (const QChar c : text) {
            const int width = c == QLatin1Char('W') ? 30 : 10;
            // A character that ends exactly at 1000 still fits.
            if (x + width > 1000) {
                expected << QString();
                x = 0;
            }
            expected.last() += c;
            x += width;
        }

        // The text makes somewhat more than 300 lines of 22, far less than this height, so no page
        // break comes into play.
        RecordingSurface surface(QSize(1000, 1000000));
        surface.wide = QStringLiteral("W");
        TextDevice device(surface);
        device.setFont({QStringLiteral("Mono"), Qt::black, 10});
        QVERIFY(device.open());
        device.write(text);
        QVERIFY(device.close());
        QCOMPARE(surface.lines(), expected);
        // The limit is 80000 characters for a text of 20000. Measuring the whole remainder again
        // for each line would take about 3 million.
        QVERIFY2(surface.measured <= 4 * text.size(),
                 qPrintable(QString::number(surface.measured)));
    }

    void fontStaysSetAfterAJob()
    {
        RecordingSurface surface;
        TextDevice device(surface);
        const DeviceFont font{QStringLiteral("Serif"), Qt::red, 20, true};
        device.setFont(font);
        // The first job draws nothing, so drawn.at(0) comes from the second, which is opened
        // without setting the font again.
        QVERIFY(device.open());
        QVERIFY(device.close());
        QVERIFY(device.open());
        device.write(QStringLiteral("x"));
        QVERIFY(device.close());
        QCOMPARE(describe(surface.drawn.at(0).font), describe(font));
    }

    void pancakesInTheDefaultStyle()
    {
        RecordingSurface surface;
        QPrinter printer;
        dialogs.answerPrint(1);
        print::printRecipeOn(surface, pancakes(), print::PrintStyle(), printer, dialogs);

        QCOMPARE(surface.lines(),
                 QStringList({"Pancakes (1 May 2001) from: old cookbook", "Ingredients: 2 eggs",
                              "1 cup flour", "milk", "Directions: Whisk everything.   "}));
        QStringList fonts;
        // Labels are pieces of their own, which is why their text ends in a space before the colon
        // added here.
        for (const auto& d : surface.drawn)
            fonts << d.text + QStringLiteral(": ") + describe(d.font);
        QCOMPARE(fonts, QStringList({
                            "Pancakes (1 May 2001) from: old cookbook: Courier New 14 #000000",
                            "Ingredients: : Courier New 12 #000000",
                            "2 eggs: Courier New 12 #000000",
                            "1 cup flour: Courier New 12 #000000",
                            "milk: Courier New 12 #000000",
                            "Directions: : Courier New 12 #000000",
                            "Whisk everything.   : Courier New 12 #000000",
                        }));
        // The title line is 28 high (+2); the ingredients' lines after it begin at the left edge.
        QCOMPARE(
            surface.layout(),
            QStringLiteral("0@0,0 Pancakes (1 May 2001) from: old cookbook | "
                           "0@0,30 Ingredients:  | 0@156,30 2 eggs | 0@0,56 1 cup flour | "
                           "0@0,82 milk | 0@0,108 Directions:  | 0@144,108 Whisk everything.   "));
        QCOMPARE(surface.jobsBegun, 1);
        QCOMPARE(surface.jobsEnded, 1);
        QCOMPARE(surface.pages, QList<int>({1}));
        QCOMPARE(dialogs.messages(), QStringList());
    }

    // lines() knows only drawn pieces, so the empty line left by a final line break does not show
    // in these rows; ingredientsEndingInALineBreakLeaveAnEmptyLine() checks it by position. The
    // three spaces after the directions are drawn even when the directions are empty.
    void printedLines_data()
    {
        QTest::addColumn<QString>("ingredients");
        QTest::addColumn<QString>("directions");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty ingredients")
            << ""
            << "Mix." << QStringList({" () from: ", "Ingredients: ", "Directions: Mix.   "});
        QTest::newRow("three lines of ingredients")
            << "flour\r\neggs\r\nmilk"
            << ""
            << QStringList({" () from: ", "Ingredients: flour", "eggs", "milk", "Directions:    "});
        QTest::newRow("ingredients ending in a line break")
            << "flour\r\n"
            << "" << QStringList({" () from: ", "Ingredients: flour", "Directions:    "});
        QTest::newRow("directions keep their lines")
            << ""
            << "Mix.\r\nBake."
            << QStringList({" () from: ", "Ingredients: ", "Directions: Mix.", "Bake.   "});
    }
    void printedLines()
    {
        QFETCH(QString, ingredients);
        QFETCH(QString, directions);
        QFETCH(QStringList, lines);
        RecordingSurface surface;
        QPrinter printer;
        dialogs.answerPrint(1);
        print::printRecipeOn(surface, {.ingredients = ingredients, .directions = directions},
                             print::PrintStyle(), printer, dialogs);
        QCOMPARE(surface.lines(), lines);
    }

    void ingredientsEndingInALineBreakLeaveAnEmptyLine()
    {
        // The empty line after the break counts the character height, so 'Directions: '
        // comes one line further down than a line of text would put it.
        RecordingSurface surface;
        QPrinter printer;
        dialogs.answerPrint(1);
        print::printRecipeOn(surface, {.ingredients = "flour\r\n"}, print::PrintStyle(), printer,
                             dialogs);
        // The flour line at 30 is 24 + 2 high, which gives 56, and the empty line adds 24 without
        // the 2, which gives 80.
        QCOMPARE(surface.layout(), QStringLiteral("0@0,0  () from:  | 0@0,30 Ingredients:  | "
                                                  "0@156,30 flour | 0@0,80 Directions:  | "
                                                  "0@144,80    "));
    }

    void titleStyle_data()
    {
        QTest::addColumn<TitleStyle>("style");
        QTest::addColumn<QString>("styled");
        QTest::newRow("normal") << TitleStyle::Normal << "";
        QTest::newRow("bold") << TitleStyle::Bold << " bold";
        QTest::newRow("italic") << TitleStyle::Italic << " italic";
        QTest::newRow("underline") << TitleStyle::Underline << " underline";
    }
    void titleStyle()
    {
        QFETCH(TitleStyle, style);
        QFETCH(QString, styled);
        print::PrintStyle printStyle;
        printStyle.PrintFontName = QStringLiteral("Times New Roman");
        printStyle.PrintFontColor = QColor(255, 0, 0);
        printStyle.PrintFontStyle = style;
        RecordingSurface surface;
        QPrinter printer;
        dialogs.answerPrint(1);
        print::printRecipeOn(surface, pancakes(), printStyle, printer, dialogs);

        QStringList fonts;
        for (const auto& d : surface.drawn)
            fonts << describe(d.font);
        const QString title = "Times New Roman 14 #ff0000" + styled;
        const QString label = "Times New Roman 12 #ff0000" + styled;
        const QString text = QStringLiteral("Times New Roman 12 #ff0000");
        // The style reaches the title and the two labels but not the recipe's own text, while the
        // font name and colour reach all seven pieces.
        QCOMPARE(fonts, QStringList({title, label, text, text, text, label, text}));
    }

    void largestSizeGivesA38PointTitle()
    {
        print::PrintStyle style;
        style.PrintFontSize = 36;
        // The title's 40 characters at size 38 are 1520 wide. On the default width of 1000 it
        // would be cut, and the list of sizes would gain an entry.
        RecordingSurface surface(QSize(5000, 5000));
        QPrinter printer;
        dialogs.answerPrint(1);
        print::printRecipeOn(surface, pancakes(), style, printer, dialogs);
        QList<int> sizes;
        for (const auto& d : surface.drawn)
            sizes << d.font.size;
        QCOMPARE(sizes, QList<int>({38, 36, 36, 36, 36, 36, 36}));
    }

    void longDirectionsLineIsCutInsideAWord()
    {
        // 16 characters of 12 units fit in 200: "Directions: " is 12 of them.
        RecordingSurface surface(QSize(200, 1000));
        QPrinter printer;
        dialogs.answerPrint(1);
        print::printRecipeOn(surface,
                             {.date = "d", .name = "P", .directions = "Whisk it", .from = "s"},
                             print::PrintStyle(), printer, dialogs);
        // The title, 13 characters of 14, is 182 wide and stays on one line. Behind the label's
        // 144, Whis ends at 192, and the k would end at 204.
        QCOMPARE(surface.lines(),
                 QStringList({"P (d) from: s", "Ingredients: ", "Directions: Whis", "k it   "}));
    }
};

// The class is defined in a .cpp file, so moc's output is included after it; without that, its
// Q_OBJECT members would have no definition and the test would not link.
QTEST_MAIN(TestLayout)
#include "test_layout.moc"
