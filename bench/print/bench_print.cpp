// Prints a recipe of 200 pages to a PDF file through the printer text device, and the same text
// through QTextDocument::print, in the same run. Then 1 MB of directions in one paragraph against
// the same characters in lines of 80: laying out a line costs what goes on it, so the long
// paragraph takes about as long as the short lines.

#include "../support/Peak.h"
#include "platform/textdevice/PainterSurface.h"
#include "platform/textdevice/TextDevice.h"
#include "print/RecipePrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>

namespace {

using platform::textdevice::PainterSurface;
using platform::textdevice::TextDevice;

// Counts the pages of a job on the printer's surface.
class CountingSurface : public PainterSurface
{
public:
    using PainterSurface::PainterSurface;
    bool beginJob() override
    {
        pages = 1;
        return PainterSurface::beginJob();
    }
    bool newPage() override
    {
        ++pages;
        return PainterSurface::newPage();
    }
    int pages = 0;
};

recipe::RecipeFields sample(int lines)
{
    recipe::RecipeFields r{.date = QStringLiteral("1 May 2001"),
                           .name = QStringLiteral("Pancakes"),
                           .ingredients = QStringLiteral("2 eggs\r\n1 cup flour\r\n1 cup milk"),
                           .from = QStringLiteral("old cookbook")};
    for (int i = 0; i < lines; ++i)
        r.directions += QStringLiteral("Step %1: whisk the batter until smooth, then rest it a "
                                       "little while.\r\n")
                            .arg(i + 1);
    return r;
}

// One job through the text device; the number of pages it took.
int printOurs(const recipe::RecipeFields& r, const QString& file)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    CountingSurface surface(printer);
    TextDevice device(surface);
    if (!device.open())
        return -1;
    print::writeRecipe(device, r, print::PrintStyle());
    return device.close() ? surface.pages : -1;
}

void printBaseline(const recipe::RecipeFields& r, const QString& file)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QTextDocument document;
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(12);
    document.setDefaultFont(font);
    QString text = r.name + QStringLiteral(" (") + r.date + QStringLiteral(") from: ") + r.from +
                   QStringLiteral("\nIngredients: ") + r.ingredients +
                   QStringLiteral("\nDirections: ") + r.directions + QStringLiteral("   ");
    text.remove(QLatin1Char('\r'));
    document.setPlainText(text);
    document.print(&printer);
}

// Directions of `size` characters of words; with `lineLength` > 0, a line break after every
// `lineLength` of them.
recipe::RecipeFields longDirections(qsizetype size, qsizetype lineLength)
{
    const QString words = QStringLiteral("whisk the batter until smooth, then rest it a while; ");
    QString text;
    text.reserve(size + (lineLength > 0 ? 2 * size / lineLength : 0));
    for (qsizetype i = 0; i < size; ++i) {
        if (lineLength > 0 && i > 0 && i % lineLength == 0)
            text += QStringLiteral("\r\n");
        text += words.at(i % words.size());
    }
    recipe::RecipeFields r = sample(0);
    r.directions = text;
    return r;
}

double seconds(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString baseline = dir.filePath(QStringLiteral("baseline.pdf"));

    // Find the number of directions lines that fills 200 pages.
    int lines = 200 * 40;
    int pages = printOurs(sample(lines), ours);
    for (int attempt = 0; attempt < 6 && pages > 0 && pages != 200; ++attempt) {
        lines = std::max(1, int(qint64(lines) * 200 / pages) + (pages > 200 ? -1 : 1));
        pages = printOurs(sample(lines), ours);
    }
    if (pages <= 0) {
        std::fprintf(stderr, "bench_print: printing to %s failed\n", qPrintable(ours));
        return 1;
    }
    const recipe::RecipeFields r = sample(lines);
    int ourPages = 0;
    const double oursSeconds = seconds([&] { ourPages = printOurs(r, ours); });
    const long peak = peakKiB();
    const double baseSeconds = seconds([&] { printBaseline(r, baseline); });
    std::fprintf(stderr, "bench_print: %d lines of directions\n", lines);
    std::printf("BENCH print %d pages to PDF|%.3f|%.3f|%ld\n", ourPages, oursSeconds, baseSeconds,
                peak);

    const qsizetype size = 1000 * 1000;
    const recipe::RecipeFields paragraph = longDirections(size, 0);
    const recipe::RecipeFields lines80 = longDirections(size, 80);
    int paragraphPages = 0, linesPages = 0;
    const double paragraphSeconds = seconds([&] { paragraphPages = printOurs(paragraph, ours); });
    const long paragraphPeak = peakKiB();
    const double linesSeconds = seconds([&] { linesPages = printOurs(lines80, baseline); });
    if (paragraphPages <= 0 || linesPages <= 0) {
        std::fprintf(stderr, "bench_print: printing 1 MB of directions failed\n");
        return 1;
    }
    std::fprintf(stderr, "bench_print: 1 MB in one line: %d pages; in lines of 80: %d pages\n",
                 paragraphPages, linesPages);
    std::printf("BENCH print 1 MB directions: one line vs 80|%.3f|%.3f|%ld\n", paragraphSeconds,
                linesSeconds, paragraphPeak);
    return 0;
}
