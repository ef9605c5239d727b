#pragma once
// The formats recipes can be exported to, and writing a file of one of them.

#include "interchange/ExportRecipe.h"
#include "interchange/ExportStep.h"
#include "print/PrintStyle.h"
#include "print/RecipePdf.h"

#include <QList>
#include <QString>
#include <optional>

namespace platform {
class AtomicFile;
}

namespace interchange {

enum class ExportFormat { MealMaster, JsonLd, Html, Text, Pdf };

struct FormatInfo
{
    QString name;      // as the export dialog lists it
    QString extension; // without the dot
    QString filter;    // for the save dialog: description|pattern
};

QList<ExportFormat> exportFormats();
FormatInfo formatInfo(ExportFormat format);

// How a PDF looks: the print style, on the pages of the current printer.
struct PdfLook
{
    print::PrintStyle style;
    print::PdfPage page;
};

// Hands the recipes in `format` to `file`, opened and not yet committed; false when `step`
// stopped it. A write that fails raises IoError with the system's text.
bool writeRecipesTo(platform::AtomicFile& file, ExportFormat format,
                    const QList<ExportRecipe>& recipes, const PdfLook& look,
                    const ExportStep& step = everyStep);

// Writes the recipes to `path` in `format`, whole: the file there, if any, stays as it was until
// the new one is complete. The system's text for a failure, or none.
std::optional<QString> writeExport(const QString& path, ExportFormat format,
                                   const QList<ExportRecipe>& recipes, const PdfLook& look);

} // namespace interchange
