#include "print/RecipePrint.h"

#include "platform/Dialogs.h"
#include "platform/textdevice/PainterSurface.h"
#include "platform/textdevice/TextDevice.h"

#include <QPrinter>

namespace print {
namespace {

using platform::textdevice::DeviceError;
using platform::textdevice::DeviceFont;
using platform::textdevice::Surface;
using platform::textdevice::TextDevice;

void setStyle(DeviceFont& font, TitleStyle style)
{
    font.bold = style == TitleStyle::Bold;
    font.italic = style == TitleStyle::Italic;
    font.underline = style == TitleStyle::Underline;
}

// Sets the copy count of `printer` for as long as it lives, and puts back the one chosen, so
// that the print dialog shows it the next time. A printer whose job failed to start stays
// active and takes no settings.
class CopyCount
{
public:
    CopyCount(QPrinter& printer, int count) : printer_(printer), chosen_(printer.copyCount())
    {
        if (printer_.printerState() != QPrinter::Active)
            printer_.setCopyCount(count);
    }
    ~CopyCount()
    {
        if (printer_.printerState() != QPrinter::Active)
            printer_.setCopyCount(chosen_);
    }
    CopyCount(const CopyCount&) = delete;
    CopyCount& operator=(const CopyCount&) = delete;

private:
    QPrinter& printer_;
    int chosen_;
};

} // namespace

void writeRecipe(TextDevice& device, const recipe::RecipeFields& fields, const PrintStyle& style)
{
    DeviceFont font = device.font();
    font.name = style.PrintFontName;
    font.color = style.PrintFontColor;
    font.size = style.PrintFontSize + 2;
    setStyle(font, style.PrintFontStyle);
    device.setFont(font);
    device.write(fields.name + QStringLiteral(" (") + fields.date + QStringLiteral(") from: ") +
                 fields.from);
    device.writeLine();

    font.size = style.PrintFontSize;
    device.setFont(font);
    device.write(QStringLiteral("Ingredients: "));
    setStyle(font, TitleStyle::Normal);
    device.setFont(font);
    device.write(fields.ingredients);
    device.writeLine();

    setStyle(font, style.PrintFontStyle);
    device.setFont(font);
    device.write(QStringLiteral("Directions: "));
    setStyle(font, TitleStyle::Normal);
    device.setFont(font);
    device.write(fields.directions + QStringLiteral("   "));
}

bool printRecipeOn(Surface& surface, const recipe::RecipeFields& fields, const PrintStyle& style,
                   QPrinter& printer, platform::Dialogs& dialogs)
{
    const std::optional<int> copies = dialogs.print(printer);
    if (!copies || *copies <= 0)
        return false;

    // The dialog hands the count to the printer as well; the copies here are separate jobs, so
    // each job asks for one.
    const CopyCount single(printer, 1);
    // The print system lists each job under the recipe's name, and a printer to files names
    // the file after it.
    printer.setDocName(fields.name);
    TextDevice device(surface);
    for (int copy = 0; copy < *copies; ++copy) {
        if (!device.open()) {
            dialogs.error(printerErrorText);
            continue;
        }
        try {
            writeRecipe(device, fields, style);
        } catch (const DeviceError&) {
            // The device has abandoned the job; the copies after it are not printed.
            dialogs.error(printerErrorText);
            return true;
        }
        if (!device.close()) {
            dialogs.error(printerErrorText);
            return true;
        }
    }
    return true;
}

bool printRecipe(const recipe::RecipeFields& fields, const PrintStyle& style,
                 CurrentPrinter& printer, platform::Dialogs& dialogs)
{
    bool confirmed = false;
    {
        platform::textdevice::PainterSurface surface(printer.get());
        confirmed = printRecipeOn(surface, fields, style, printer.get(), dialogs);
    }
    printer.recover();
    return confirmed;
}

void printerSetup(CurrentPrinter& printer, platform::Dialogs& dialogs)
{
    dialogs.printerSetup(printer.get());
}

} // namespace print
