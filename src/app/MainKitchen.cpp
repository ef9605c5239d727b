#include "app/Main.h"

#include "interchange/ExportRecipe.h"
#include "kitchen/Scale.h"
#include "kitchen/ScaleDialog.h"
#include "kitchen/ShoppingWindow.h"
#include "mail/mail1.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Memo.h"
#include "platform/ProgramDir.h"
#include "platform/WholeFile.h"
#include "print/RecipePrint.h"
#include "recipe/Childwin.h"

#include <QPointer>

// The kitchen's commands: on the active recipe window, and on the recipe book's selection.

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
        // The edit requests go to the field with the focus: the ingredients take it, so Undo
        // (Ctrl+Z, Edit > Undo) takes the scaled lines back wherever the focus was before.
        w->Memo1->setFocus();
    };
    kitchen::ScaleDialog dialog(fields.ingredients, servings, std::move(actions), this);
    dialog.exec();
}

void TMainForm::AddToShoppingList1Click()
{
    TMDIChild* w = activeRecipe();
    if (!w)
        return;
    const recipe::RecipeFields fields = w->fields();
    shoppingList().add({kitchen::ListedRecipe{fields.name, fields.ingredients}});
    showShoppingList();
}

void TMainForm::addRecipeFilesToShoppingList(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // Read as Export reads the book's selection: from the files as they are now, not from the
    // book's index or an open window.
    const interchange::LoadedRecipes loaded =
        interchange::loadRecipes(paths, platform::programDir());
    std::vector<kitchen::ListedRecipe> recipes;
    for (const interchange::ExportRecipe& r : loaded.recipes)
        recipes.push_back({r.fields.name, r.fields.ingredients});
    if (!recipes.empty()) {
        shoppingList().add(recipes);
        showShoppingList();
    }
    if (!loaded.problems.isEmpty())
        dialogs_.error(QStringLiteral("Not added to the shopping list:\n") +
                       loaded.problems.join(QLatin1Char('\n')));
}

void TMainForm::ShowShoppingList1Click()
{
    showShoppingList();
}

void TMainForm::showShoppingList()
{
    kitchen::ShoppingWindow& list = shoppingList();
    list.show();
    list.raise();
    list.activateWindow();
}

kitchen::ShoppingWindow& TMainForm::shoppingList()
{
    if (shopping_)
        return *shopping_;
    const QString title = QStringLiteral("Shopping List");
    kitchen::ShoppingWindow::Actions actions;
    actions.print = [this, title](const QString& text) {
        print::printRecipe(recipe::RecipeFields{.name = title, .ingredients = text}, PrintStyle,
                           printer_, dialogs_);
    };
    // Through the mail dialog, its sender and its settings; the body is the list's own text, as
    // Export writes it.
    actions.mail = [this](const QString& text) {
        MailList = text;
        listMailDialog().exec();
    };
    actions.exportText = [this, title](const QString& text) {
        const std::optional<QString> path = dialogs_.saveFile(
            {.title = QStringLiteral("Export Shopping List"),
             .filter = QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*"),
             .defaultSuffix = QStringLiteral("txt"),
             .directory = platform::programDir(),
             .fileName = title + QStringLiteral(".txt")});
        if (!path)
            return;
        // Plain UTF-8 that any editor shows.
        const QByteArray bytes = text.toUtf8();
        if (const std::optional<QString> reason = platform::writeWholeFile(
                *path, [&](platform::AtomicFile& file) { file.write(bytes); }))
            dialogs_.error(platform::couldNotWriteText(*path, *reason));
    };
    actions.failed = [this](const QString& reason) { dialogs_.systemError(reason); };
    actions.confirm = [this](const QString& question) {
        return dialogs_.message(platform::BoxKind::Confirm, question,
                                platform::Buttons::YesNoDefaultNo) == platform::Answer::Yes;
    };
    shopping_ = new kitchen::ShoppingWindow(kitchen::shoppingFilePath(platform::programDir()),
                                            std::move(actions), this);
    shopping_->setAttribute(Qt::WA_DeleteOnClose);
    return *shopping_;
}
