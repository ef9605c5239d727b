// Prints a recipe of 200 pages to a PDF file through the printer text device, and the same text
// through QTextDocument::print, in the same run.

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
    return 0;
}
