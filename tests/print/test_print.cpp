#include "PdfText.h"
#include "RecordingSurface.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "platform/Help.h"
#include "platform/QtDialogs.h"
#include "platform/textdevice/TextDevice.h"
#include "print/RecipePrint.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using platform::textdevice::DeviceFont;
using platform::textdevice::TextDevice;
using print::TitleStyle;

namespace {

const QString printerError =
    QStringLiteral("Error: Printer error!  Please fix the problem and try this operation again.");

recipe::RecipeFields pancakes()
{
    return {.date = QStringLiteral("1 May 2001"),
            .name = QStringLiteral("Pancakes"),
            .ingredients = QStringLiteral("2 eggs\r\n1 cup flour\r\nmilk"),
            .directions = QStringLiteral("Whisk everything."),
            .from = QStringLiteral("old cookbook")};
}

// "Courier New 14 #000000 bold": what a piece was drawn in.
QString describe(const DeviceFont& f)
{
    QString s = QStringLiteral("%1 %2 %3").arg(f.name).arg(f.size).arg(f.color.name());
    if (f.bold)
        s += QStringLiteral(" bold");
    if (f.italic)
        s += QStringLiteral(" italic");
    if (f.underline)
        s += QStringLiteral(" underline");
    return s;
}

// Writes `script` to an open device; "{N}" in it sets the font size to N points.
void writeScript(TextDevice& device, const QString& script)
{
    static const QRegularExpression marker(QStringLiteral("\\{(\\d+)\\}"));
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : marker.globalMatch(script)) {
        device.write(script.mid(at, m.capturedStart() - at));
        DeviceFont font = device.font();
        font.size = m.captured(1).toInt();
        device.setFont(font);
        at = m.capturedEnd();
    }
    device.write(script.mid(at));
}

// What the real print dialog offers with its options open: the entries of its printer list and,
// page by page, the choices of its options.
QStringList offeredBy(QPrintDialog* dialog)
{
    QStringList offered;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Options >>"))
            button->click();
    for (QComboBox* list : dialog->findChildren<QComboBox*>(QStringLiteral("printers")))
        for (int i = 0; i < list->count(); ++i)
            offered << QStringLiteral("printer ") + list->itemText(i);
    for (QTabWidget* pages : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            for (QRadioButton* choice : pages->widget(i)->findChildren<QRadioButton*>())
                if (choice->isVisibleTo(dialog))
                    offered << pages->tabText(i) + QStringLiteral(": ") + choice->text();
        }
    return offered;
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT

    ScriptedDialogs dialogs;

private slots:
    // The tests print to files and to schedulers of their own: a printer of the machine's must
    // never get a job from them, nor be the printer a QPrinter starts on.
    void initTestCase()
    {
        QVERIFY2(QPrinterInfo::availablePrinterNames().isEmpty(),
                 qPrintable("the machine's printers are visible: " +
                            QPrinterInfo::availablePrinterNames().join(", ") +
                            " (ctest hides them)"));
        QCOMPARE(QPrinterInfo::defaultPrinterName(), QString());
    }
    void init() { dialogs.clear(); }
    void cleanup()
    {
        QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join('\n')));
    }

    // The layout rules, with characters 10 units wide and 20 high at 10 points (lines of 22).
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
        QTest::newRow("cut behind earlier text")
            << a << "abc{10}defghijklm"
            << "0@0,0 abc | 0@30,0 defghij | 0@0,22 klm" << true;
        QTest::newRow("cut twice") << a << "abcdefghijabcdefghijab"
                                   << "0@0,0 abcdefghij | 0@0,22 abcdefghij | 0@0,44 ab" << true;
        QTest::newRow("nothing fits behind earlier text") << a << "abcdefghi{20}xy"
                                                          << "0@0,0 abcdefghi | 0@0,22 xy" << true;
        QTest::newRow("line feed") << a << "ab\ncd"
                                   << "0@0,0 ab | 0@0,22 cd" << true;
        QTest::newRow("carriage return ignored") << a << "a\rb\r\nc"
                                                 << "0@0,0 a | 0@10,0 b | 0@0,22 c" << true;
        QTest::newRow("empty line counts the character height") << a << "\nab"
                                                                << "0@0,20 ab" << true;
        const QSize b(200, 200);
        QTest::newRow("taller piece sets the height plus 2")
            << b << "a{20}b\nc"
            << "0@0,0 a | 0@10,0 b | 0@0,42 c" << true;
        QTest::newRow("lower piece leaves the height") << b << "{20}a{10}b\nc"
                                                       << "0@0,0 a | 0@20,0 b | 0@0,42 c" << true;
        QTest::newRow("piece not taller than the recorded height leaves it")
            << b << "{20}a{21}b\nc"
            << "0@0,0 a | 0@20,0 b | 0@0,42 c" << true;
        QTest::newRow("new page when the next line lies too low")
            << a << "a\nb\nc\nd"
            << "0@0,0 a | 0@0,22 b | 0@0,44 c | 1@0,0 d" << true;
        QTest::newRow("a line at the limit stays on the page")
            << QSize(100, 110) << "a\nb\nc\nd"
            << "0@0,0 a | 0@0,22 b | 0@0,44 c | 0@0,66 d" << true;
        QTest::newRow("empty lines break the page too") << QSize(100, 90) << "\n\n\n\nx"
                                                        << "1@0,20 x" << true;
        QTest::newRow("form feed") << a << "ab\fcd"
                                   << "0@0,0 ab | 1@0,0 cd" << true;
        QTest::newRow("form feed starts a fresh line height")
            << b << "{20}a\f{10}b\nc"
            << "0@0,0 a | 1@0,0 b | 1@0,22 c" << true;
        QTest::newRow("tab") << a << "a\tb"
                             << "0@0,0 a | 0@80,0 b" << true;
        QTest::newRow("tab at the left edge") << a << "\tb"
                                              << "0@80,0 b" << true;
        QTest::newRow("tab at a tab stop") << b << "abcdefgh\tb"
                                           << "0@0,0 abcdefgh | 0@160,0 b" << true;
        QTest::newRow("tab beyond the right edge") << a << "abcdefgh\tb"
                                                   << "0@0,0 abcdefgh | 0@0,22 b" << true;
        QTest::newRow("character wider than the page") << a << "{120}ab"
                                                       << "0@0,0 a | 1@0,0 b" << false;
        // A cut never splits a character as a reader sees it.
        QTest::newRow("emoji at the edge") << a << "abcdefghi😀x"
                                           << "0@0,0 abcdefghi | 0@0,22 😀x" << true;
        QTest::newRow("accent at the edge") << a << "abcdefghie\u0301x"
                                            << "0@0,0 abcdefghi | 0@0,22 e\u0301x" << true;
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
        for (int i = 0; i < 20000; ++i)
            text += (i * 7919) % 11 < 3 ? QLatin1Char('W') : QLatin1Char('a' + i % 26);
        QStringList expected{QString()};
        int x = 0;
        for (const QChar c : text) {
            const int width = c == QLatin1Char('W') ? 30 : 10;
            if (x + width > 1000) {
                expected << QString();
                x = 0;
            }
            expected.last() += c;
            x += width;
        }

        RecordingSurface surface(QSize(1000, 1000000));
        surface.wide = QStringLiteral("W");
        TextDevice device(surface);
        device.setFont({QStringLiteral("Mono"), Qt::black, 10});
        QVERIFY(device.open());
        device.write(text);
        QVERIFY(device.close());
        QCOMPARE(surface.lines(), expected);
        QVERIFY2(surface.measured <= 4 * text.size(),
                 qPrintable(QString::number(surface.measured)));
    }

    void fontStaysSetAfterAJob()
    {
        RecordingSurface surface;
        TextDevice device(surface);
        const DeviceFont font{QStringLiteral("Serif"), Qt::red, 20, true};
        device.setFont(font);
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
        QCOMPARE(fonts, QStringList({title, label, text, text, text, label, text}));
    }

    void largestSizeGivesA38PointTitle()
    {
        print::PrintStyle style;
        style.PrintFontSize = 36;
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
        QCOMPARE(surface.lines(),
                 QStringList({"P (d) from: s", "Ingredients: ", "Directions: Whis", "k it   "}));
    }

    void cancelStartsNoJob_data()
    {
        QTest::addColumn<std::optional<int>>("answer");
        QTest::newRow("cancelled") << std::optional<int>();
        QTest::newRow("no copies") << std::optional<int>(0);
    }
    void cancelStartsNoJob()
    {
        QFETCH(std::optional<int>, answer);
        RecordingSurface surface;
        QPrinter printer;
        dialogs.answerPrint(3);
        print::printRecipeOn(surface, pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(surface.jobsEnded, 3);
        dialogs.answerPrint(answer);
        print::printRecipeOn(surface, pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(surface.jobsBegun, 3);
        QCOMPARE(surface.jobsEnded, 3);
        QCOMPARE(dialogs.shown.size(), 2);
    }

    // The real print dialog, cancelled: no print to file, no page ranges, no selection, no job.
    // Its options are opened as a user would, and what they offer is read.
    void realPrintDialogCancelled()
    {
        platform::QtDialogs qt;
        RecordingSurface surface;
        QTemporaryDir dir;
        // The tests' print system has no printer: this one writes a file.
        QPrinter printer;
        printer.setOutputFileName(dir.filePath(QStringLiteral("recipe.pdf")));
        QStringList seen;
        // The dialog is over a window with a help context, which its Help button shows.
        const QString helpFile = dir.filePath(QStringLiteral("mjl.hlp"));
        writeBytes(helpFile, "@@ 1234 Printing\n<p>How to print.</p>\n");
        QWidget window;
        platform::help::setContext(&window, platform::help::Context(1234), helpFile);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            if (!dialog) {
                seen << QStringLiteral("not a print dialog");
                w->close();
                return;
            }
            auto* buttons =
                dialog->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
            QPushButton* help = buttons ? buttons->button(QDialogButtonBox::Help) : nullptr;
            if (help) {
                help->click();
                seen << platform::help::lastRequest();
                platform::help::quit();
            }
            seen << QString::number(dialog->testOption(QAbstractPrintDialog::PrintToFile))
                 << QString::number(dialog->testOption(QAbstractPrintDialog::PrintPageRange))
                 << QString::number(dialog->testOption(QAbstractPrintDialog::PrintSelection));
            seen << offeredBy(dialog);
            dialog->reject();
        });
        print::printRecipeOn(surface, pancakes(), print::PrintStyle(), printer, qt);
        // Of the print range group nothing shows; no printer list entry writes a file.
        QCOMPARE(seen, QStringList({"context 1234 " + helpFile, "0", "0", "0", "Options: Off",
                                    "Options: Long side binding", "Options: Short side binding"}));
        QCOMPARE(surface.jobsBegun, 0);
    }

    // Each copy is a job of its own, with the whole print-out, and asks the printer for one
    // copy, although the dialog set the printer's own count to the number chosen.
    void copiesAreSeparateJobsOfOneCopy()
    {
        RecordingSurface surface;
        QPrinter printer;
        QList<int> asked;
        surface.onBegin = [&] { asked << printer.copyCount(); };
        dialogs.answerPrint(3, [&] { printer.setCopyCount(3); });
        print::printRecipeOn(surface, pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(asked, QList<int>({1, 1, 1}));
        QCOMPARE(surface.jobsEnded, 3);
        for (int job = 1; job < 3; ++job)
            QCOMPARE(surface.layout(job), surface.layout(0));
        QCOMPARE(surface.lines(2).first(),
                 QStringLiteral("Pancakes (1 May 2001) from: old cookbook"));
        // The print dialog shows the count chosen the next time.
        QCOMPARE(printer.copyCount(), 3);
    }

    void jobThatCannotStartIsReportedAndTheNextCopyGoesOn()
    {
        RecordingSurface surface;
        surface.failBegin = {1};
        QPrinter printer;
        dialogs.answerPrint(3);
        dialogs.answer(platform::Answer::Ok);
        print::printRecipeOn(surface, pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList({printerError}));
        QCOMPARE(surface.jobsEnded, 2);
        QCOMPARE(surface.piecesOf(1).size(), 0);
        QCOMPARE(surface.layout(2), surface.layout(0));
    }

    void errorDuringAJobEndsTheCommand_data()
    {
        QTest::addColumn<bool>("atPageBreak");
        QTest::newRow("new page fails") << true;
        QTest::newRow("job cannot end") << false;
    }
    void errorDuringAJobEndsTheCommand()
    {
        QFETCH(bool, atPageBreak);
        // Lines of 26 on a page of 100: the third line of the recipe begins a page.
        RecordingSurface surface(QSize(1000, 100));
        if (atPageBreak)
            surface.failNewPage = 0;
        else
            surface.failEnd = {0};
        QPrinter printer;
        dialogs.answerPrint(3);
        dialogs.answer(platform::Answer::Ok);
        print::printRecipeOn(surface, pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList({printerError}));
        QCOMPARE(surface.jobsBegun, 1);
        QCOMPARE(surface.jobsEnded, 0);
        QCOMPARE(surface.jobsAborted, atPageBreak ? 1 : 0);
        if (atPageBreak)
            QCOMPARE(surface.lines(), QStringList({"Pancakes (1 May 2001) from: old cookbook",
                                                   "Ingredients: 2 eggs"}));
    }

    void printerWithoutAnOutputIsAPrinterError()
    {
        // A PDF printer with no file to write cannot start a job.
        print::CurrentPrinter printer;
        printer.get().setOutputFormat(QPrinter::PdfFormat);
        printer.get().setOutputFileName(QString());
        dialogs.answerPrint(2);
        dialogs.answer(platform::Answer::Ok);
        dialogs.answer(platform::Answer::Ok);
        print::printRecipe(pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList({printerError, printerError}));
    }

    void printsToAPdfFile_data()
    {
        QTest::addColumn<TitleStyle>("style");
        QTest::newRow("normal") << TitleStyle::Normal;
        QTest::newRow("bold") << TitleStyle::Bold;
    }
    void printsToAPdfFile()
    {
        QFETCH(TitleStyle, style);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("recipe.pdf"));
        print::CurrentPrinter printer;
        printer.get().setOutputFormat(QPrinter::PdfFormat);
        printer.get().setOutputFileName(out);
        print::PrintStyle printStyle;
        printStyle.PrintFontStyle = style;
        dialogs.answerPrint(1);
        print::printRecipe(pancakes(), printStyle, printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList());

        QString error;
        const QStringList lines = pdfLines(out, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.at(0), QStringLiteral("Pancakes (1 May 2001) from: old cookbook"));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Ingredients: ")), qPrintable(lines.at(1)));
        QCOMPARE(pdfPages(out, &error), 1);
        // The job is titled with the recipe's name.
        QCOMPARE(pdfInfo(out, QStringLiteral("Title"), &error), QStringLiteral("Pancakes"));

        QStringList fonts = pdfFonts(out, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        fonts.removeDuplicates();
        fonts.sort();
        if (style == TitleStyle::Bold)
            QCOMPARE(fonts, QStringList({"LiberationMono", "LiberationMono-Bold"}));
        else
            QCOMPARE(fonts, QStringList({"LiberationMono"}));
    }

    // After a job that failed, the printer is ready again with the setup chosen for it: the
    // next job, once the problem is fixed, prints on the same paper, turned and edged the same.
    void printerErrorKeepsThePrinterSetup()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("made later"));
        const QString out = folder + QStringLiteral("/recipe.pdf");
        const QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                 QMarginsF(20, 15, 10, 5), QPageLayout::Millimeter);
        print::CurrentPrinter printer;
        dialogs.answerPrinterSetup([&] {
            QPrinter& p = printer.get();
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(out);
            QVERIFY(p.setPageLayout(layout));
            p.setColorMode(QPrinter::GrayScale);
        });
        print::printerSetup(printer, dialogs);
        dialogs.answerPrint(1, [&] { printer.get().setCopyCount(2); });
        dialogs.answer(platform::Answer::Ok);
        print::printRecipe(pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList({printerError}));

        const QPrinter& after = printer.get();
        QCOMPARE(after.printerState(), QPrinter::Idle);
        QCOMPARE(after.outputFileName(), out);
        QCOMPARE(after.pageLayout(), layout);
        QCOMPARE(after.colorMode(), QPrinter::GrayScale);
        QCOMPARE(after.copyCount(), 2);

        QVERIFY(QDir().mkpath(folder));
        dialogs.answerPrint(1);
        print::printRecipe(pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList({printerError}));
        QString error;
        QCOMPARE(pdfInfo(out, QStringLiteral("Page size"), &error),
                 QStringLiteral("595 x 420 pts (A5)"));
        QCOMPARE(pdfLines(out, &error).value(0),
                 QStringLiteral("Pancakes (1 May 2001) from: old cookbook"));
    }

    // Every character reaches the page: in the chosen font where it has the glyph (Cyrillic and
    // Greek in Courier New), in another font where it has not (Japanese, emoji). The print-out is
    // read back with pdftotext, which cannot read characters beyond U+FFFF from the files Qt
    // writes: the pig shows in the fonts embedded for it.
    void printsEveryCharacterFallingBackWhereTheFontHasNoGlyph()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("recipe.pdf"));
        print::CurrentPrinter printer;
        printer.get().setOutputFormat(QPrinter::PdfFormat);
        printer.get().setOutputFileName(out);
        const recipe::RecipeFields fields{.date = QStringLiteral("1 мая 2001"),
                                          .name = QStringLiteral("Пельмени"),
                                          .ingredients = QStringLiteral("αλεύρι, νερό\r\n豚肉 ☕"),
                                          .directions = QStringLiteral("茹でる 🐖"),
                                          .from = QStringLiteral("Ελένη")};
        dialogs.answerPrint(1);
        print::printRecipe(fields, print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList());

        QString error;
        const QStringList lines = pdfLines(out, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(lines.mid(0, 4),
                 QStringList({"Пельмени (1 мая 2001) from: Ελένη", "Ingredients: αλεύρι, νερό",
                              "豚肉 ☕", "Directions: 茹でる"}));
        QStringList fonts = pdfFonts(out, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        fonts.removeDuplicates();
        fonts.sort();
        QCOMPARE(fonts, QStringList({"DejaVuSansMono", "IPAGothic", "LiberationMono", "Symbola"}));
    }

    void printerSetupShowsTheDialog()
    {
        print::CurrentPrinter printer;
        dialogs.answerPrinterSetup();
        print::printerSetup(printer, dialogs);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.at(0).kind, ScriptedDialogs::Kind::PrinterSetup);
    }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"
