#pragma once
// Recipes as one PDF laid out as Marjolet prints them: a contents page listing every recipe with
// the page it begins on, each line of it a link to that page, then each recipe on a page of its
// own (going on over more pages as its print-out does), in the print style's font, colour, size
// and title style, every page numbered at its foot.

#include "interchange/ExportRecipe.h"
#include "interchange/ExportStep.h"
#include "print/PrintStyle.h"
#include "print/RecipePdf.h"

#include <QByteArray>

namespace interchange {

inline const QString contentsTitle = QStringLiteral("Contents");

// The PDF; empty if the writer could not begin a page, or `step` stopped it. Each recipe is
// laid out twice (measured, so that the contents can name its page, then written): two steps.
QByteArray pdfBook(const QList<ExportRecipe>& recipes, const print::PrintStyle& style,
                   const print::PdfPage& page, const ExportStep& step = everyStep);

} // namespace interchange
