#include "recipe/Childwin.h"

#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/ProgramDir.h"
#include "platform/TextGrowth.h"
#include "recipe/Documents.h"
#include "spelling/WindowSpelling.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace {

const int kScrollRange = 350;
// The client area at which the fields fit without a scroll bar; the frame adds whatever this
// desktop style's title bar and borders take.
const QSize kClientSize(450, 353);

} // namespace

TMDIChild::TMDIChild(recipe::Documents& documents) : documents_(documents)
{
    setupUi(this);
    // The fields' 13-pixel text, and the form, grow with the user's font.
    const double growth = platform::textGrowth(*this);
    platform::growWithText(*this);
    QFont system(QStringLiteral("System"));
    system.setPixelSize(platform::grown(13, growth));
    setFont(system);
    Content->setFixedSize(Content->width(), platform::grown(kScrollRange, growth));
    Edit1->setTypedLimit(25);
    Edit1->setStoredLimit(recipe::kDateMostCharacters);
    Edit2->setTypedLimit(250);
    Edit3->setTypedLimit(250);
    for (platform::FieldEdit* e : {Edit1, Edit2, Edit3})
        e->setPassSelectAll(true);
    for (platform::Memo* m : {Memo1, Memo2})
        m->setPassSelectAll(true);
    for (platform::FieldEdit* e : {Edit1, Edit2, Edit3})
        connect(e, &QLineEdit::textChanged, this, &TMDIChild::edited);
    for (platform::Memo* m : {Memo1, Memo2})
        connect(m, &QPlainTextEdit::textChanged, this, &TMDIChild::edited);
    spelling_ = new spelling::WindowSpelling(
        this, documents.speller(), {Edit1, Edit2, Edit3}, {Memo1, Memo2},
        [this](const QString& text) { documents_.dialogs().systemError(text); });
    FormCreate();
}

void TMDIChild::FormCreate()
{
    platform::help::setContext(this, platform::help::Context::Recipe, platform::helpFile());
}

QSize TMDIChild::sizeHint() const
{
    const double growth = platform::textGrowth(*this);
    return {platform::grown(kClientSize.width(), growth),
            platform::grown(kClientSize.height(), growth)};
}

QMdiSubWindow* TMDIChild::frame() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TMDIChild::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    if (QMdiSubWindow* f = frame())
        f->setWindowTitle(caption);
}

void TMDIChild::closeEvent(QCloseEvent* event)
{
    FormClose(event);
}

void TMDIChild::FormClose(QCloseEvent* event)
{
    // Every pair is compared, in this order; any difference marks the window changed.
    const bool differs[] = {Edit1->text() != Edit11, Edit2->text() != Edit22,
                            Edit3->text() != Edit33, Memo1->text() != Memo11,
                            Memo2->text() != Memo22};
    for (bool d : differs) {
        if (d)
            chngd = 1;
    }
    // The question is about this window: it is shown, in front and active, while it is asked
    // (closing the main window asks about one window after another).
    if (chngd == 1)
        documents_.bringToFront(this);
    if (chngd == 1 &&
        documents_.dialogs().message(platform::BoxKind::Confirm,
                                     QStringLiteral("Do you wish to save your changes?"),
                                     platform::Buttons::YesNo) == platform::Answer::Yes) {
        // A save that fails, or a save dialog that is cancelled, keeps the window open, so
        // nothing the user typed is lost.
        if (documents_.SaveChanges(this) != recipe::SaveOutcome::Saved) {
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closed(this);
}

bool TMDIChild::unsaved() const
{
    return chngd == 1 || Edit1->text() != Edit11 || Edit2->text() != Edit22 ||
           Edit3->text() != Edit33 || Memo1->text() != Memo11 || Memo2->text() != Memo22;
}

recipe::RecipeFields TMDIChild::fields() const
{
    return {.date = Edit1->text(),
            .name = Edit2->text(),
            .ingredients = Memo1->text(),
            .directions = Memo2->text(),
            .from = Edit3->text()};
}

void TMDIChild::setFields(const recipe::RecipeFields& f)
{
    Edit1->setText(f.date);
    Edit2->setText(f.name);
    Memo1->setText(f.ingredients);
    Memo2->setText(f.directions);
    Edit3->setText(f.from);
    // A field longer than it is wide shows its beginning, as it reads, not its last words.
    for (platform::FieldEdit* e : {Edit1, Edit2, Edit3})
        e->setCursorPosition(0);
    spelling_->guessNow();
}

void TMDIChild::rememberFields()
{
    Edit11 = Edit1->text();
    Edit22 = Edit2->text();
    Edit33 = Edit3->text();
    Memo11 = Memo1->text();
    Memo22 = Memo2->text();
    emit remembered();
}
