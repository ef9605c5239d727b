/*
 * Carries out the menu commands by passing the right objects on to other subsystems. Commands on a
 * recipe ask for the active window at the moment they run; printing, mail and search do nothing
 * when there is none. State that must last between commands, such as the print style, the printer
 * and the search, sits in the main window and is handed along each time. Edit commands go by
 * keyboard focus instead, so they also reach fields outside a recipe window.
 */
#include "app/Main.h"

#include "about/about.h"
#include "book/BookWindow.h"
#include "category/newcate.h"
#include "interchange/ExportDialog.h"
#include "mail/mail1.h"
#include "options/options.h"
#include "platform/Help.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "print/PrintPreview.h"
#include "print/RecipePdf.h"
#include "print/RecipePrint.h"
#include "recipe/Arrange.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"
#include "search/Commands.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

// The commands of the main window: each hands its work to the subsystem that does it.

namespace {

// The edit requests go to whatever control has the keyboard focus; others ignore them.
template <typename LineOp, typename MemoOp> void editRequest(LineOp line, MemoOp memo)
{
    // The two classes share no base that has these operations, so each needs its own member
    // pointer. With no focus the widget is null, both casts give null and nothing happens.
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        (edit->*line)();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
        (text->*memo)();
}

} // namespace

// Document commands.

void TMainForm::FileNewItemClick()
{
    documents_->newUntitled();
}

void TMainForm::FileOpenItemClick()
{
    documents_->OpenRecipe();
}

void TMainForm::FileCloseItemClick()
{
    documents_->closeActive();
}

void TMainForm::FileSaveItemClick()
{
    documents_->SaveChanges(documents_->active());
}

void TMainForm::FileSaveAsItemClick()
{
    documents_->SaveAsChanges(documents_->active());
}

void TMainForm::FileExitItemClick()
{
    // Goes through closeEvent, so a recipe window that stays open also stops the exit.
    close();
}

void TMainForm::NewCategory1Click()
{
    category().exec();
}

book::BookWindow* TMainForm::recipeBook() const
{
    // Null again once the book is closed: the window deletes itself then, and the QPointer
    // notices.
    return book_;
}

void TMainForm::RecipeBook1Click()
{
    if (!book_) {
        // Made afresh at each opening, so that a closed book holds no memory and does no work.
        book_ = new book::BookWindow(
            platform::programDir(),
            [this](const QString& path) {
                // path is captured by reference, so this relies on runCommand running the lambda
                // before it returns. The window is brought to the front only when openPath reports
                // success.
                platform::runCommand(dialogs_, [this, &path] {
                    if (documents_->openPath(path, recipe::IfOpen::BringToFront))
                        documents_->bringToFront(documents_->active());
                });
            },
            *collection_, this);
        // Closing deletes the window and so empties book_, which makes the test above build a new
        // one next time. While it is open, the same window is just shown again.
        book_->setAttribute(Qt::WA_DeleteOnClose);
        connect(book_, &book::BookWindow::exportWanted, this, &TMainForm::exportRecipeFiles);
        connect(book_, &book::BookWindow::shoppingWanted, this,
                &TMainForm::addRecipeFilesToShoppingList);
    }
    book_->showInFront();
}

void TMainForm::ImportRecipes1Click()
{
    // An empty list makes importFiles skip the reading and show the dialog with nothing in it.
    importFiles({});
}

void TMainForm::ExportRecipes1Click()
{
    exportRecipeFiles({});
}

void TMainForm::exportRecipeFiles(const QStringList& paths)
{
    interchange::exportRecipes(
        paths, dialogs_,
        [this] {
            // Passed as a function, so the style and the printer's page are looked up when the
            // export asks for them, not when the dialog opens.
            return interchange::PdfLook{PrintStyle, print::pageOf(printer_.get())};
        },
        platform::programDir(), this);
}

void TMainForm::HelpAboutItemClick()
{
    AboutBox().exec();
}

void TMainForm::Emailthisrecipetoafriend1Click()
{
    TMDIChild* w = activeRecipe();
    if (!w)
        return;
    // What is on screen goes into the message, saved or not.
    Mail = w->fields();
    // Mail must be filled before this call, since the first use hands it to the dialog's
    // constructor.
    mailDialog().exec();
}

void TMainForm::Option1Click()
{
    OptionsDialog().exec();
}

// Printing.

void TMainForm::Print1Click()
{
    TMDIChild* w = activeRecipe();
    if (!w)
        return;
    // The fields come from the window, so unsaved edits are printed too. Preview and PDF export
    // work alike and share this printer_.
    print::printRecipe(w->fields(), PrintStyle, printer_, dialogs_);
}

void TMainForm::PrintPreview1Click()
{
    TMDIChild* w = activeRecipe();
    if (!w)
        return;
    print::previewRecipe(w->fields(), PrintStyle, printer_, dialogs_);
}

void TMainForm::ExportPdf1Click()
{
    TMDIChild* w = activeRecipe();
    if (!w)
        return;
    print::exportRecipePdf(w->fields(), PrintStyle, printer_, dialogs_);
}

void TMainForm::PrinterSetup1Click()
{
    // Needs no open recipe, unlike the three commands above.
    print::printerSetup(printer_, dialogs_);
}

// Edit requests.

void TMainForm::Undo1Click()
{
    editRequest(&QLineEdit::undo, &QPlainTextEdit::undo);
}

void TMainForm::Cut1Click()
{
    editRequest(&QLineEdit::cut, &QPlainTextEdit::cut);
}

void TMainForm::Copy1Click()
{
    editRequest(&QLineEdit::copy, &QPlainTextEdit::copy);
}

void TMainForm::Paste1Click()
{
    editRequest(&QLineEdit::paste, &QPlainTextEdit::paste);
}

// Search commands: they need a recipe window and do nothing without one.

void TMainForm::Find1Click()
{
    // The one Search object serves all three search commands and belongs to the main window, so
    // its state carries over when another recipe becomes active.
    if (TMDIChild* w = activeRecipe())
        search::find(Search, *w->Memo1, *w->Memo2, dialogs_);
}

void TMainForm::SearchAgain1Click()
{
    if (TMDIChild* w = activeRecipe())
        search::searchAgain(Search, *w->Memo1, *w->Memo2, dialogs_);
}

void TMainForm::Replace1Click()
{
    if (TMDIChild* w = activeRecipe())
        search::replace(Search, *w->Memo1, *w->Memo2, dialogs_);
}

// Window commands.

void TMainForm::WindowCascadeItemClick()
{
    recipe::cascade(*mdi_, documents_->frames(documents_->windows()));
}

void TMainForm::WindowTileItemClick()
{
    // Tiling and minimising take the frames in order of activation, while cascading and arranging
    // icons take them in the order of windows().
    recipe::tile(*mdi_, documents_->frames(documents_->byActivation()));
}

void TMainForm::WindowMinimizeItemClick()
{
    recipe::minimizeAll(documents_->frames(documents_->byActivation()));
}

void TMainForm::WindowArrangeItemClick()
{
    recipe::arrangeIcons(*mdi_, documents_->frames(documents_->windows()));
}

// Help commands.

void TMainForm::Contents1Click()
{
    platform::help::showContents(platform::helpFile());
}

void TMainForm::HelponHelp1Click()
{
    platform::help::showHelpOnHelp(platform::helpFile());
}
