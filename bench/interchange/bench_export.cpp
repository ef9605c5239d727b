// Export through the program's own path (interchange::writeExport, the file written whole and
// synced), against a baseline measured in the same run:
// - 1,000 recipes to one PDF, against QTextDocument::print of the same text (the contents and
//   each recipe from a new page) to a PDF;
// - 10,000 recipes to MealMaster, against writing the same bytes to a file in one loop and
//   syncing it; each the best of five runs.

#include "../support/Peak.h"
#include "interchange/ExportFormat.h"
#include "interchange/MealMasterWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

interchange::ExportRecipe sample(int n)
{
    interchange::ExportRecipe r;
    r.fields.date = QStringLiteral("1 May 2001");
    r.fields.name = QStringLiteral("Pancakes number %1").arg(n);
    r.fields.from = QStringLiteral("old cookbook");
    QStringList ingredients;
    for (int i = 1; i <= 10; ++i)
        ingredients << QStringLiteral("%1 cups of ingredient %2, sifted").arg(i).arg(n);
    r.fields.ingredients = ingredients.join(QStringLiteral("\r\n"));
    QStringList steps;
    for (int i = 1; i <= 8; ++i)
        steps << QStringLiteral("%1. Whisk the batter until it is smooth, then let it rest a "
                                "little while before the pan is hot.")
                     .arg(i);
    r.fields.directions = steps.join(QStringLiteral("\r\n"));
    r.category = QStringLiteral("Breakfast");
    return r;
}

// The same text as the PDF export holds, through QTextDocument: the contents, then each recipe
// as it prints, from a page of its own.
void printBaseline(const QList<interchange::ExportRecipe>& recipes, const QString& file)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QTextDocument document;
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(12);
    document.setDefaultFont(font);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Contents"));
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        cursor.insertBlock();
        cursor.insertText(recipes[i].fields.name + QStringLiteral("  ") + QString::number(i + 2));
    }
    QTextBlockFormat newPage;
    newPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    for (const interchange::ExportRecipe& r : recipes) {
        const recipe::RecipeFields& f = r.fields;
        cursor.insertBlock(newPage);
        QString text = f.name + QStringLiteral(" (") + f.date + QStringLiteral(") from: ") +
                       f.from + QStringLiteral("\nIngredients: ") + f.ingredients +
                       QStringLiteral("\nDirections: ") + f.directions + QStringLiteral("   ");
        text.remove(QLatin1Char('\r'));
        cursor.insertText(text, QTextCharFormat());
        cursor.setBlockFormat(QTextBlockFormat());
    }
    document.print(&printer);
}

void writeBaseline(const QList<QByteArray>& pieces, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QByteArray& piece : pieces)
        out.write(piece);
    out.flush();
    ::fsync(out.handle());
}

double seconds(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The best of `times` runs: the machine's other work only ever adds to a run.
double best(int times, const std::function<void()>& run)
{
    double least = seconds(run);
    for (int i = 1; i < times; ++i)
        least = std::min(least, seconds(run));
    return least;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const interchange::PdfLook look; // the print style's defaults, on A4

    QList<interchange::ExportRecipe> thousand;
    for (int i = 1; i <= 1000; ++i)
        thousand << sample(i);
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString baseline = dir.filePath(QStringLiteral("baseline.pdf"));
    std::optional<QString> failure;
    const double pdfSeconds = seconds([&] {
        failure = interchange::writeExport(ours, interchange::ExportFormat::Pdf, thousand, look);
    });
    if (failure) {
        std::fprintf(stderr, "bench_export: %s\n", qPrintable(*failure));
        return 1;
    }
    const long pdfPeak = peakKiB();
    const double pdfBase = seconds([&] { printBaseline(thousand, baseline); });
    std::printf("BENCH export 1,000 recipes to one PDF|%.3f|%.3f|%ld\n", pdfSeconds, pdfBase,
                pdfPeak);

    QList<interchange::ExportRecipe> many;
    for (int i = 1; i <= 10000; ++i)
        many << sample(i);
    const QString mmf = dir.filePath(QStringLiteral("ours.mmf"));
    const double mmSeconds = best(5, [&] {
        failure = interchange::writeExport(mmf, interchange::ExportFormat::MealMaster, many, look);
    });
    if (failure) {
        std::fprintf(stderr, "bench_export: %s\n", qPrintable(*failure));
        return 1;
    }
    const long mmPeak = peakKiB();
    QList<QByteArray> pieces;
    for (const interchange::ExportRecipe& r : many)
        pieces << interchange::mealMasterRecipe(r);
    const double mmBase = best(5, [&] { writeBaseline(pieces, dir.filePath("base.mmf")); });
    std::printf("BENCH export 10,000 recipes to MealMaster|%.3f|%.3f|%ld\n", mmSeconds, mmBase,
                mmPeak);
    return 0;
}
