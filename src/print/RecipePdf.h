#pragma once
// Export as PDF: the recipe as it prints, written to a PDF file instead of the printer, through
// the same text device, in the print style's font, colour, size and title style. The pages are
// the current printer's (paper, orientation, margins, resolution), so the file breaks its lines
// and pages where the print-out does.

#include "print/CurrentPrinter.h"
#include "print/PrintStyle.h"
#include "recipe/RecipeFields.h"

#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPdfWriter;

namespace platform {
class Dialogs;
}

namespace print {

inline const QString exportPdfTitle = QStringLiteral("Export as PDF");
inline const QString pdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf");

// The pages a PDF is laid out on.
struct PdfPage
{
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Point};
    int resolution = 1200; // dots per inch: the device units the layout is measured in
};

// The pages of what `printer` prints.
PdfPage pageOf(const QPrinter& printer);

// Sets a PDF writer to `page`, titled `title` and made by Marjolet.
void setUpWriter(QPdfWriter& writer, const PdfPage& page, const QString& title);

// The PDF of the recipe as it prints on `page`, titled with its name; empty if the writer
// could not begin a page.
QByteArray recipePdf(const recipe::RecipeFields& fields, const PrintStyle& style,
                     const PdfPage& page);

// The command: the save dialog proposes the recipe's name with ".pdf" (asking, as the save dialog
// does, before a file of the chosen name is replaced), then the file is written whole; a box
// names a failure.
void exportRecipePdf(const recipe::RecipeFields& fields, const PrintStyle& style,
                     CurrentPrinter& printer, platform::Dialogs& dialogs);

} // namespace print
