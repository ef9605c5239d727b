/*
 * Compares the PDF export and the preview with what the Print command produces from the same
 * recipe. Print-outs go to PDF files in a temporary folder, so both sides can be read back as
 * lines, pages, fonts and pixels. The page measures for an export are taken from the printer
 * object through print::pageOf(). Dialogs that the commands open through the dialogs interface are
 * answered from a script queued beforehand, while the preview window itself is reached with
 * whenModal().
 */
#include "PrintTests.h"

#include "print/PrintPreview.h"
#include "print/RecipePdf.h"

#include <QAction>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QToolBar>

// Export as PDF and Print Preview: the recipe as it prints, in a file and on screen.

using namespace printtests;
using print::TitleStyle;

// Lets a whole recipe be a column of pdfIsThePrintOut_data().
Q_DECLARE_METATYPE(recipe::RecipeFields)

namespace {

// A recipe of several pages: each line of the directions is numbered so that a lost or doubled
// line shows.
recipe::RecipeFields longRecipe()
{
    // Keeps the other fields of pancakes(), so the first line is the same for the short and the
    // long recipe. The 150 steps fill three pages, both with a normal and with a bold title.
    recipe::RecipeFields r = pancakes();
    r.directions.clear();
    for (int i = 1; i <= 150; ++i)
        r.directions += QStringLiteral("Step %1: stir and wait.\r\n").arg(i);
    return r;
}

// Prints `fields` through the Print command to a PDF file on `printer`; the file's path.
QString printedPdf(ScriptedDialogs& dialogs, print::CurrentPrinter& printer,
                   const recipe::RecipeFields& fields, const print::PrintStyle& style,
                   const QTemporaryDir& dir)
{
    // Leaves the printer set to PDF output into this file, and queues the answer of one copy
    // before printRecipe() asks for it.
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    printer.get().setOutputFormat(QPrinter::PdfFormat);
    printer.get().setOutputFileName(out);
    dialogs.answerPrint(1);
    print::printRecipe(fields, style, printer, dialogs);
    return out;
}

// The page rendered at a low resolution, or a null image with `error` set.
QImage renderedPage(const QString& pdf, const QString& dir, QString* error)
{
    QProcess process;
    // -singlefile writes one page as page.png, without a page number, so the name to load is
    // known. At 20 dots per inch an A4 page is about 165 by 234 pixels, few enough to look at one
    // by one.
    const QString stem = dir + QStringLiteral("/page");
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), pdf, stem});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        *error = QStringLiteral("pdftoppm failed: ") +
                 QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace

// The tests share one dialogs object, so init() empties it and cleanup() checks it after each test
// and data row. An answer still pending there means that an expected dialog never came.
class TestRecipePdf : public QObject
{
    Q_OBJECT

    ScriptedDialogs dialogs;

private slots:
    void initTestCase() { requireNoVisiblePrinter(); }
    void init() { dialogs.clear(); }
    void cleanup()
    {
        QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join('\n')));
        QCOMPARE(dialogs.pending(), 0);
    }

    // The file holds what the print-out holds, line for line and page for page, in the same
    // fonts, titled with the recipe's name.
    void pdfIsThePrintOut_data()
    {
        QTest::addColumn<recipe::RecipeFields>("fields");
        QTest::addColumn<TitleStyle>("style");
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << pancakes() << TitleStyle::Normal << 1;
        QTest::newRow("bold, several pages") << longRecipe() << TitleStyle::Bold << 3;
    }
    void pdfIsThePrintOut()
    {
        QFETCH(recipe::RecipeFields, fields);
        QFETCH(TitleStyle, style);
        QFETCH(int, pages);
        QTemporaryDir dir;
        print::PrintStyle printStyle;
        printStyle.PrintFontStyle = style;
        print::CurrentPrinter printer;
        const QString printed = printedPdf(dialogs, printer, fields, printStyle, dir);

        const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
        // Takes the page from the printer that has just printed. Lines and pages break at the same
        // places if both sides work with the same measures.
        writeBytes(exported, print::recipePdf(fields, printStyle, print::pageOf(printer.get())));

        QString error;
        const QStringList lines = pdfLines(exported, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(lines.value(0), QStringLiteral("Pancakes (1 May 2001) from: old cookbook"));
        QCOMPARE(lines, pdfLines(printed, &error));
        QCOMPARE(pdfPages(exported, &error), pages);
        QCOMPARE(pdfPages(printed, &error), pages);
        // Three pages alone would not show that the end was lost; the last step has to be there.
        if (pages > 1)
            QVERIFY(lines.contains(QStringLiteral("Step 150: stir and wait.")));
        QCOMPARE(pdfInfo(exported, QStringLiteral("Title"), &error), QStringLiteral("Pancakes"));
        QStringList fonts = pdfFonts(exported, &error);
        // Fonts may be listed more than once and in another order, so both sides are reduced to
        // sorted names without repeats. A bold title adds a second font to that of the text; a
        // normal one shares it.
        fonts.removeDuplicates();
        fonts.sort();
        QStringList printedFonts = pdfFonts(printed, &error);
        printedFonts.removeDuplicates();
        printedFonts.sort();
        QCOMPARE(fonts, printedFonts);
        QCOMPARE(fonts.size(), style == TitleStyle::Bold ? 2 : 1);
    }

    // The print style's font, size and colour reach the file.
    void printStyleReachesTheFile()
    {
        QTemporaryDir dir;
        print::PrintStyle style;
        style.PrintFontName = QStringLiteral("DejaVu Serif");
        style.PrintFontColor = QColor(200, 0, 0);
        style.PrintFontSize = 36;
        style.PrintFontStyle = TitleStyle::Italic;
        print::CurrentPrinter printer;
        const QString out = dir.filePath(QStringLiteral("style.pdf"));
        writeBytes(out, print::recipePdf(pancakes(), style, print::pageOf(printer.get())));

        QString error;
        QStringList fonts = pdfFonts(out, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        fonts.removeDuplicates();
        fonts.sort();
        QCOMPARE(fonts, QStringList({"DejaVuSerif", "DejaVuSerif-Italic"}));
        // At 38 points the title does not fit on one line of the page.
        const QStringList lines = pdfLines(out, &error);
        // The whole title has 40 characters, so a first line of fewer than 40 shows that it was
        // broken.
        QVERIFY2(lines.value(0).startsWith(QStringLiteral("Pancakes (1 May")) &&
                     lines.value(0).size() < 40,
                 qPrintable(lines.value(0)));

        const QImage page = renderedPage(out, dir.path(), &error);
        QVERIFY2(!page.isNull(), qPrintable(error));
        // Letter edges blend with the white paper: a pixel half covered by 200, 0, 0 is about 228,
        // 128, 128 and counts as neither. Solid strokes count as red, and one near-black pixel is
        // enough to show text that missed the colour.
        int red = 0, black = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 120 && c.green() < 90 && c.blue() < 90)
                    ++red;
                else if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                    ++black;
            }
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
        QCOMPARE(black, 0);
    }

    // The preview shows the pages the print-out takes, and closing it prints nothing.
    void previewShowsThePagesAndCloses()
    {
        QTemporaryDir dir;
        print::CurrentPrinter printer;
        // With output going to a file, an unwanted print would leave that file behind.
        const QString out = dir.filePath(QStringLiteral("never.pdf"));
        printer.get().setOutputFormat(QPrinter::PdfFormat);
        printer.get().setOutputFileName(out);
        const recipe::RecipeFields fields = longRecipe();
        const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
        writeBytes(exported,
                   print::recipePdf(fields, print::PrintStyle(), print::pageOf(printer.get())));
        QString error;
        const int pages = pdfPages(exported, &error);
        QCOMPARE(pages, 3);

        QString title;
        // Stays -1 when the window has no preview widget, which cannot equal the page count.
        int shown = -1;
        // Set up before previewRecipe(), which waits until the window is closed.
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            if (auto* preview = w->findChild<QPrintPreviewWidget*>())
                shown = preview->pageCount();
            w->close();
        });
        print::previewRecipe(fields, print::PrintStyle(), printer, dialogs);
        QCOMPARE(title, QStringLiteral("Print Preview"));
        QCOMPARE(shown, pages);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(dialogs.shown.size(), 0);
    }

    // Print in the preview is the Print command: the program's print dialog, one job per copy;
    // confirmed, the preview closes. Cancelled, it stays.
    void printFromThePreview()
    {
        QTemporaryDir dir;
        print::CurrentPrinter printer;
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        printer.get().setOutputFormat(QPrinter::PdfFormat);
        printer.get().setOutputFileName(out);
        QStringList steps;
        // Answers are used in the order queued: a cancelled dialog, then two copies. Each notes
        // itself in steps, so the list shows how the dialogs and the window's state follow each
        // other.
        dialogs.answerPrint(std::nullopt, [&] { steps << QStringLiteral("cancelled"); });
        dialogs.answerPrint(2, [&] { steps << QStringLiteral("two copies"); });
        whenModal([&](QWidget* w) {
            // The action is found by its label. Without it the window is closed and steps stays
            // empty, which fails the comparison below instead of leaving the test waiting.
            QAction* print = nullptr;
            for (QToolBar* bar : w->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (a->text() == QStringLiteral("Print"))
                        print = a;
            if (!print) {
                w->close();
                return;
            }
            // trigger() returns once the print dialog has been answered, so the state read next is
            // the result of that answer. The last close() lets previewRecipe() return even if the
            // window stays open after printing.
            print->trigger();
            steps << (w->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
            if (w->isVisible())
                print->trigger();
            steps << (w->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
            if (w->isVisible())
                w->close();
        });
        print::previewRecipe(pancakes(), print::PrintStyle(), printer, dialogs);
        QCOMPARE(steps, QStringList({"cancelled", "still open", "two copies", "closed"}));
        QString error;
        QCOMPARE(pdfLines(out, &error).value(0),
                 QStringLiteral("Pancakes (1 May 2001) from: old cookbook"));
        // Each copy was a job of one copy.
        QCOMPARE(printer.get().copyCount(), 1);
    }

    // The command: the save dialog proposes the recipe's name; cancelled, nothing is written;
    // a file that cannot be made is named in an error box with the system's reason.
    void exportCommand()
    {
        QTemporaryDir dir;
        print::CurrentPrinter printer;
        recipe::RecipeFields fields = pancakes();
        // A slash would split the proposed file name into folder and file, so it becomes a hyphen,
        // and the double quotes become single ones. The text inside the PDF keeps the name as
        // typed.
        fields.name = QStringLiteral("Soup/Stew \"Hot\"");
        dialogs.answerSave(std::nullopt);
        print::exportRecipePdf(fields, print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.shown.size(), 1);
        // Refers into the list of shown dialogs, so it is read before the next export adds to that
        // list.
        const platform::FileDialogSpec& saveDialog = dialogs.shown.at(0).file;
        QCOMPARE(saveDialog.title, QStringLiteral("Export as PDF"));
        QCOMPARE(saveDialog.fileName, QStringLiteral("Soup-Stew 'Hot'.pdf"));
        QCOMPARE(saveDialog.defaultSuffix, QStringLiteral("pdf"));
        QCOMPARE(saveDialog.filter, QStringLiteral("PDF Files (*.pdf)|*.pdf"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());

        const QString out = dir.filePath(QStringLiteral("soup.pdf"));
        dialogs.answerSave(out);
        print::exportRecipePdf(fields, print::PrintStyle(), printer, dialogs);
        QString error;
        QCOMPARE(pdfLines(out, &error).value(0),
                 QStringLiteral("Soup/Stew \"Hot\" (1 May 2001) from: old cookbook"));

        // Two targets that cannot be written: a file in a folder that does not exist and is not
        // created, and the test's folder itself. Each needs a path for the save dialog and Ok for
        // the error box.
        const QString missing = dir.filePath(QStringLiteral("no such folder/soup.pdf"));
        dialogs.answerSave(missing);
        dialogs.answer(platform::Answer::Ok);
        print::exportRecipePdf(fields, print::PrintStyle(), printer, dialogs);
        dialogs.answerSave(dir.path());
        dialogs.answer(platform::Answer::Ok);
        print::exportRecipePdf(fields, print::PrintStyle(), printer, dialogs);
        // messages() holds the two error boxes but none of the four save dialogs.
        QCOMPARE(dialogs.messages(),
                 QStringList({"Error: Could not write " + missing + ": No such file or directory",
                              "Error: Could not write " + dir.path() + ": Is a directory"}));
    }
};

QTEST_MAIN(TestRecipePdf)
#include "test_recipepdf.moc"
