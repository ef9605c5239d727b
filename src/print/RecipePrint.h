#pragma once
// The Print and Printer Setup commands. The recipe is printed as flowing text through the
// printer text device: a title line with its name, date and source, then the ingredients and the
// directions behind their labels, in the print style settings; each copy is a print job of its
// own.

#include "print/CurrentPrinter.h"
#include "print/PrintStyle.h"
#include "recipe/RecipeFields.h"

#include <QString>

class QPrinter;

namespace platform {
class Dialogs;
}
namespace platform::textdevice {
class Surface;
class TextDevice;
} // namespace platform::textdevice

namespace print {

inline const QString printerErrorText =
    QStringLiteral("Printer error!  Please fix the problem and try this operation again.");

// Print: the print dialog on `printer`, then one job per copy chosen, each on the printer, each
// asking it for a single copy and titled with the recipe's name. A printer whose job failed is
// made ready again, with its setup. True when the dialog was confirmed with copies to print.
bool printRecipe(const recipe::RecipeFields& fields, const PrintStyle& style,
                 CurrentPrinter& printer, platform::Dialogs& dialogs);

// Printer Setup: the printer setup dialog on `printer`; its choice stays current.
void printerSetup(CurrentPrinter& printer, platform::Dialogs& dialogs);

// Print on any surface (the printer's, or a test's): the print dialog on `printer`, then one
// job per copy on `surface`, titled on `printer` with the recipe's name. True when the dialog
// was confirmed with copies to print, whatever became of the jobs.
bool printRecipeOn(platform::textdevice::Surface& surface, const recipe::RecipeFields& fields,
                   const PrintStyle& style, QPrinter& printer, platform::Dialogs& dialogs);

// Writes the five pieces of one copy to an open device.
void writeRecipe(platform::textdevice::TextDevice& device, const recipe::RecipeFields& fields,
                 const PrintStyle& style);

} // namespace print
