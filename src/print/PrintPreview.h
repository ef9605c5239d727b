#pragma once
// Print Preview: the recipe as it will print on the current printer, pages and all, in Qt's
// print preview dialog. Its Print button is the Print command (the program's print dialog, one
// job per copy); once that dialog is confirmed the preview closes.

#include "print/CurrentPrinter.h"
#include "print/PrintStyle.h"
#include "recipe/RecipeFields.h"

namespace platform {
class Dialogs;
}

namespace print {

inline const QString printPreviewTitle = QStringLiteral("Print Preview");

void previewRecipe(const recipe::RecipeFields& fields, const PrintStyle& style,
                   CurrentPrinter& printer, platform::Dialogs& dialogs);

} // namespace print
