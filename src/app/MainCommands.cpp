#include "app/Main.h"

#include "about/about.h"
#include "book/BookWindow.h"
#include "category/newcate.h"
#include "mail/mail1.h"
#include "options/options.h"
#include "platform/Help.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "print/RecipePrint.h"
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
    close();
}

void TMainForm::NewCategory1Click()
{
    category().exec();
}

book::BookWindow* TMainForm::recipeBook() const
{
    return book_;
}

void TMainForm::RecipeBook1Click()
{
    if (!book_) {
        // Made afresh at each opening, so that a closed book holds no memory and does no work.
        book_ = new book::BookWindow(
            platform::programDir(),
            [this](const QString& path) {
                platform::runCommand(dialogs_, [this, &path] {
                    if (documents_->openPath(path, recipe::IfOpen::BringToFront))
                        documents_->bringToFront(documents_->active());
                });
            },
            this);
        book_->setAttribute(Qt::WA_DeleteOnClose);
    }
    book_->showInFront();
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
    print::printRecipe(w->fields(), PrintStyle, printer_, dialogs_);
}

void TMainForm::PrinterSetup1Click()
{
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
    for (TMDIChild* w : documents_->windows()) {
        if (QMdiSubWindow* f = w->frame(); f && !f->isMinimized())
            recipe::Documents::restoreSize(w);
    }
    mdi_->cascadeSubWindows();
}

void TMainForm::WindowTileItemClick()
{
    // One above the other across the full width, the active window on top.
    QList<QMdiSubWindow*> frames;
    for (TMDIChild* w : documents_->byActivation()) {
        if (QMdiSubWindow* f = w->frame(); f && !f->isMinimized())
            frames << f;
    }
    if (frames.isEmpty())
        return;
    const QRect area = mdi_->viewport()->rect();
    const int height = std::max(1, area.height() / int(frames.size()));
    for (int i = 0; i < frames.size(); ++i) {
        frames[i]->showNormal();
        frames[i]->resize(area.width(), height);
        frames[i]->move(0, i * height);
    }
}

void TMainForm::WindowMinimizeItemClick()
{
    const QList<TMDIChild*> order = documents_->byActivation();
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        if (QMdiSubWindow* f = order[i]->frame())
            f->showMinimized();
    }
}

void TMainForm::WindowArrangeItemClick()
{
    const QRect area = mdi_->viewport()->rect();
    int x = 0;
    for (TMDIChild* w : documents_->windows()) {
        QMdiSubWindow* f = w->frame();
        if (!f || !f->isMinimized())
            continue;
        f->move(x, area.bottom() + 1 - f->height());
        x += f->width();
    }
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
