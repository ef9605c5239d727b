/*
 * Describes the export formats and turns recipes into the bytes of one of them. JSON-LD, HTML and
 * PDF are built whole in memory and written in one go, while MealMaster and plain text pass
 * through a ChunkWriter recipe by recipe. The step callback can stop either way, and the caller
 * must then not commit the file. writeExport sends the same code through writeWholeFile, with no
 * progress and no way to stop.
 */
#include "interchange/ExportFormat.h"

#include "interchange/ChunkWriter.h"
#include "interchange/HtmlWriter.h"
#include "interchange/JsonLdWriter.h"
#include "interchange/MealMasterWriter.h"
#include "interchange/PdfBookWriter.h"
#include "interchange/TextWriter.h"
#include "platform/IoError.h"
#include "platform/WholeFile.h"

namespace interchange {

QList<ExportFormat> exportFormats()
{
    return {ExportFormat::MealMaster, ExportFormat::JsonLd, ExportFormat::Html, ExportFormat::Text,
            ExportFormat::Pdf};
}

FormatInfo formatInfo(ExportFormat format)
{
    // There is no default label, so a compiler can warn when a new enumerator has no case here.
    switch (format) {
    case ExportFormat::MealMaster:
        return {QStringLiteral("MealMaster (.mmf)"), QStringLiteral("mmf"),
                QStringLiteral("MealMaster Files (*.mmf)|*.mmf")};
    case ExportFormat::JsonLd:
        return {QStringLiteral("Schema.org JSON-LD (.json)"), QStringLiteral("json"),
                QStringLiteral("JSON-LD Files (*.json)|*.json")};
    case ExportFormat::Html:
        return {QStringLiteral("Web page (.html)"), QStringLiteral("html"),
                QStringLiteral("Web Pages (*.html)|*.html")};
    case ExportFormat::Text:
        return {QStringLiteral("Plain text (.txt)"), QStringLiteral("txt"),
                QStringLiteral("Text Files (*.txt)|*.txt")};
    case ExportFormat::Pdf:
        return {QStringLiteral("PDF, laid out as printed (.pdf)"), QStringLiteral("pdf"),
                print::pdfFilter};
    }
    // Reached only by a value that is no enumerator; the three texts are then empty.
    return {};
}

bool writeRecipesTo(platform::AtomicFile& file, ExportFormat format,
                    const QList<ExportRecipe>& recipes, const PdfLook& look, const ExportStep& step)
{
    const qsizetype total = recipes.size();
    if (format == ExportFormat::JsonLd || format == ExportFormat::Html) {
        // Made whole, as one document: a single step.
        const QByteArray whole =
            format == ExportFormat::JsonLd ? jsonLdDocument(recipes) : htmlPage(recipes);
        // Asked once the document is made but before it is written, so a stop here leaves the file
        // untouched.
        if (!step(total, total))
            return false;
        file.write(whole);
        return true;
    }
    if (format == ExportFormat::Pdf) {
        // Kept apart from the returned bytes: a stop returns false, and only an empty result
        // without a stop counts as a failure.
        bool stopped = false;
        const QByteArray whole =
            pdfBook(recipes, look.style, look.page, [&](qsizetype done, qsizetype all) {
                stopped = !step(done, all);
                return !stopped;
            });
        if (stopped)
            return false;
        if (whole.isEmpty())
            throw platform::IoError(QStringLiteral("the PDF could not be made"));
        file.write(whole);
        return true;
    }
    // A recipe at a time, so that a large export never holds its whole file.
    ChunkWriter out(file);
    for (qsizetype i = 0; i < total; ++i) {
        if (format == ExportFormat::MealMaster) {
            appendMealMasterRecipe(out.text(), recipes[i]);
        } else {
            // The separator goes before every recipe but the first, so three recipes get two of
            // them.
            if (i > 0)
                out.text() += QString::fromUtf8(plainTextSeparator());
            out.text() += QString::fromUtf8(plainTextRecipe(recipes[i]));
        }
        out.piece();
        // Three recipes give the steps 1, 2 and 3 of 3; a stop at the last one still skips finish.
        if (!step(i + 1, total))
            return false;
    }
    out.finish();
    return true;
}

std::optional<QString> writeExport(const QString& path, ExportFormat format,
                                   const QList<ExportRecipe>& recipes, const PdfLook& look)
{
    // The default step never stops the writer, so the result of writeRecipesTo can be dropped.
    return platform::writeWholeFile(
        path, [&](platform::AtomicFile& file) { writeRecipesTo(file, format, recipes, look); });
}

} // namespace interchange
