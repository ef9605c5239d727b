/*
 * Lays the recipe out through a text device into a PDF held in memory, then saves those bytes to
 * the path the user picked. An empty byte array is the sign of failure between the two steps, so
 * no file is written unless the layout ran to its end.
 */
#include "print/RecipePdf.h"

#include "platform/Dialogs.h"
#include "platform/WholeFile.h"
#include "platform/textdevice/PdfSurface.h"
#include "platform/textdevice/TextDevice.h"
#include "print/RecipePrint.h"
#include "recipe/SaveName.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QPrinter>

namespace print {

PdfPage pageOf(const QPrinter& printer)
{
    // The resolution goes along with the layout because text is measured in device units; another
    // value could move the line breaks.
    return {printer.pageLayout(), printer.resolution()};
}

void setUpWriter(QPdfWriter& writer, const PdfPage& page, const QString& title)
{
    writer.setResolution(page.resolution);
    writer.setPageLayout(page.layout);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Marjolet"));
}

QByteArray recipePdf(const recipe::RecipeFields& fields, const PrintStyle& style,
                     const PdfPage& page)
{
    // Declared outside the block so that it outlives the buffer and writer that fill it. They are
    // destroyed at the closing brace, before the bytes are returned.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Done before the device opens, so the first page already has this layout.
        setUpWriter(writer, page, fields.name);
        platform::textdevice::PdfSurface surface(writer);
        platform::textdevice::TextDevice device(surface);
        if (!device.open())
            return {};
        try {
            writeRecipe(device, fields, style);
        } catch (const platform::textdevice::DeviceError&) {
            return {};
        }
        if (!device.close())
            return {};
    }
    return pdf;
}

void exportRecipePdf(const recipe::RecipeFields& fields, const PrintStyle& style,
                     CurrentPrinter& printer, platform::Dialogs& dialogs)
{
    const auto path =
        dialogs.saveFile({exportPdfTitle, pdfFilter, QStringLiteral("pdf"), QDir::currentPath(),
                          recipe::proposedFileName(fields.name, QStringLiteral(".pdf"))});
    if (!path)
        return;
    const QByteArray pdf = recipePdf(fields, style, pageOf(printer.get()));
    std::optional<QString> failure;
    // A failed layout skips writing, which leaves a file already at that path as it was.
    if (pdf.isEmpty())
        failure = QStringLiteral("the PDF could not be made");
    else
        failure = platform::writeWholeFile(*path,
                                           [&pdf](platform::AtomicFile& file) { file.write(pdf); });
    if (failure)
        dialogs.error(platform::couldNotWriteText(*path, *failure));
}

} // namespace print
