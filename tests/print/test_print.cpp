#include "PrintTests.h"

// Print jobs: the dialogs, copies, errors, PDF files and the printer's setup.

using namespace printtests;
using print::TitleStyle;

class TestPrint : public QObject
{
    Q_OBJECT

    ScriptedDialogs dialogs;

private slots:
    void initTestCase() { requireNoVisiblePrinter(); }
    void init() { dialogs.clear(); }
    void cleanup()
    {
        QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join('\n')));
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
        // The dialog is over a window with a help context of its own; its Help button shows how
        // to print, in front of the dialog and usable while it is up.
        const QString helpFile = dir.filePath(QStringLiteral("mjl.hlp"));
        writeBytes(helpFile, "@@ 1234 The window\n<p>About the window.</p>\n"
                             "@@ printing Printing a recipe\n<p>How to print.</p>\n"
                             "@@ contents Contents\n<p>Every topic.</p>\n");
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
                seen << platform::help::lastRequest() << platform::help::shownTitle();
                QWidget* viewer = nullptr;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == QLatin1String("HelpViewer"))
                        viewer = top;
                if (viewer && viewer->windowHandle()->transientParent() == dialog->windowHandle())
                    seen << QStringLiteral("in front of the dialog");
                // Its Contents button takes a click, as the window system delivers it.
                auto* contents =
                    viewer ? viewer->findChild<QPushButton*>(QStringLiteral("Contents")) : nullptr;
                if (contents) {
                    QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {},
                                      contents->mapTo(viewer, contents->rect().center()));
                    seen << platform::help::shownTitle();
                }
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
        QCOMPARE(seen, QStringList({"topic printing " + helpFile,
                                    "Marjolet Help - Printing a recipe", "in front of the dialog",
                                    "Marjolet Help - Contents", "0", "0", "0", "Options: Off",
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
