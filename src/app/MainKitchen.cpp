#include "app/Main.h"

#include "kitchen/Scale.h"
#include "kitchen/ScaleDialog.h"
#include "platform/Memo.h"
#include "print/RecipePrint.h"
#include "recipe/Childwin.h"

#include <QPointer>

// The kitchen's commands on the active recipe window.

void TMainForm::ScaleRecipe1Click()
{
    if (TMDIChild* w = activeRecipe())
        scaleRecipe(*w);
}

void TMainForm::scaleRecipe(TMDIChild& window)
{
    const recipe::RecipeFields fields = window.fields();
    // Imported recipes state their servings at the start of the directions; others anywhere.
    std::optional<int> servings = kitchen::servingsIn(fields.directions);
    if (!servings)
        servings = kitchen::servingsIn(fields.ingredients);
    QPointer<TMDIChild> w(&window);
    kitchen::ScaleDialog::Actions actions;
    actions.print = [this, w](const QString& scaled) {
        if (!w)
            return;
        recipe::RecipeFields printed = w->fields();
        printed.ingredients = scaled;
        print::printRecipe(printed, PrintStyle, printer_, dialogs_);
    };
    actions.putIntoRecipe = [w](const QString& scaled) {
        if (!w)
            return;
        // One undo step over the whole memo, so Ctrl+Z brings the original lines back.
        w->Memo1->select(0, w->Memo1->text().size());
        QString text = scaled;
        w->Memo1->replaceSelection(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };
    kitchen::ScaleDialog dialog(fields.ingredients, servings, std::move(actions), this);
    dialog.exec();
}
