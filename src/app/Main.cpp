/*
 * Builds the main window, ties its parts together by signals, brings it to its saved state and
 * takes it down again. The constructor makes the widgets first, then the documents, the
 * collection, the places and the recovery keeper, then the menus, and ends in FormCreate, which
 * relies on these. From then on, file changes made by the collection reach the open documents, and
 * changes of windows or focus lead to UpdateMenuItems. The view toggles share one path: a state is
 * applied to the widget and its check mark together, then the marks are what gets saved.
 */
#include "app/Main.h"

#include "about/about.h"
#include "category/newcate.h"
#include "collection/Collection.h"
#include "collection/Places.h"
#include "mail/mail1.h"
#include "options/options.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/StatusMessages.h"
#include "print/PrintStyleFile.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"
#include "recovery/Keeper.h"
#include "recovery/RecoverWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>

QString TMainForm::title()
{
    return QStringLiteral("Marjolet  Ver 0.9b");
}

TMainForm::TMainForm(platform::Dialogs& dialogs) : dialogs_(dialogs)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(title());
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SpeedPanel = new QWidget(central);
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setFixedHeight(30);
    layout->addWidget(SpeedPanel);
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("ClientArea"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    layout->addWidget(mdi_, 1);
    setCentralWidget(central);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    platform::tellMessagesToScreenReaders(*StatusBar);

    documents_ = std::make_unique<recipe::Documents>(*mdi_, dialogs_);
    // The book's file commands, with their Undo, live for the whole run; open windows follow
    // the files they move, rename or trash.
    collection_ = std::make_unique<collection::Collection>(dialogs_);
    // Recipes kept anywhere: each file opened or saved outside the program directory.
    places_ = std::make_unique<collection::Places>(platform::programDir());
    // A plain pointer: places_ stays the owner.
    collection_->setPlaces(places_.get());
    connect(documents_.get(), &recipe::Documents::fileUsed, places_.get(),
            &collection::Places::remember);
    connect(collection_.get(), &collection::Collection::moved, documents_.get(),
            &recipe::Documents::fileMoved);
    connect(collection_.get(), &collection::Collection::removed, documents_.get(),
            &recipe::Documents::fileGone);
    connect(collection_.get(), &collection::Collection::renamedInside, documents_.get(),
            &recipe::Documents::recipeRenamed);
    connect(collection_.get(), &collection::Collection::putInPlace, documents_.get(),
            &recipe::Documents::filePutInPlace);
    connect(documents_.get(), &recipe::Documents::told, StatusBar,
            [this](const QString& message) { StatusBar->showMessage(message); });
    // The keeper is built on *documents_, so the documents must exist by now. They are also
    // declared before it in the class, so they are destroyed after it.
    recovery_ = std::make_unique<recovery::Keeper>(*documents_, recovery::defaultFolderPath());
    connect(recovery_.get(), &recovery::Keeper::trouble, StatusBar, [this](const QString& why) {
        StatusBar->showMessage(QStringLiteral("Unsaved changes cannot be kept for recovery: ") +
                               why);
    });
    // Nothing was connected to trouble while the keeper was being built, so a folder that is
    // already unusable is announced here, by the same signal and with the same message as later
    // trouble.
    if (!recovery_->folder().usable())
        emit recovery_->trouble(recovery_->folder().why());
    // The menus come before FormCreate, because ReadViewSettings sets check marks through toolbar,
    // Hints1 and StatusBar1, which are null until their items are made.
    buildMenus();
    buildToolbar();
    FormCreate();
}

// The dialogs live from their first showing to the end of the run and keep their controls'
// state between showings; made on first use, they cost start-up nothing.

TAboutBox& TMainForm::AboutBox()
{
    if (!about_)
        about_ = std::make_unique<TAboutBox>(this);
    return *about_;
}

TOptionsDialog& TMainForm::OptionsDialog()
{
    if (!options_)
        options_ = std::make_unique<TOptionsDialog>(*this, PrintStyle, dialogs_, this);
    return *options_;
}

Tmail& TMainForm::mailDialog()
{
    if (!mail_)
        mail_ = std::make_unique<Tmail>(dialogs_, Mail, this);
    return *mail_;
}

Tmail& TMainForm::listMailDialog()
{
    if (!listMail_)
        listMail_ =
            std::make_unique<Tmail>(dialogs_, MailList, QStringLiteral("Shopping List"), this);
    return *listMail_;
}

Tcategory& TMainForm::category()
{
    if (!category_)
        category_ = std::make_unique<Tcategory>(dialogs_, this);
    return *category_;
}

TMainForm::~TMainForm()
{
    // FormDestroy: the commands are no longer looked at once the window is going away.
    delete recoverWindow_; // before the recovery it works on
    // The application object outlives this window, and documents_ is destroyed only after this
    // body ends. Without these two calls a late signal could run UpdateMenuItems on a window half
    // taken down.
    disconnect(activeFormChange_);
    disconnect(documents_.get(), nullptr, this, nullptr);
    // The handler set in FormCreate captures this window, so it must not stay behind when the
    // window is gone.
    platform::hints::setLongHintHandler({});
}

void TMainForm::FormCreate()
{
    platform::hints::setLongHintHandler([this](const QString& hint) { ShowHintText(hint); });
    QCoreApplication::setApplicationName(title());
    platform::help::setContext(this, platform::help::Context::Main, platform::helpFile());
    // The connection is kept so that the destructor can cut exactly this one.
    activeFormChange_ =
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &TMainForm::UpdateMenuItems);
    connect(documents_.get(), &recipe::Documents::windowsChanged, this,
            &TMainForm::UpdateMenuItems);
    ReadViewSettings();
    // Without a style from the file, the default one is used. The type needs its print:: here,
    // since the plain name means the member.
    PrintStyle =
        print::readPrintStyleFile(print::printStyleFilePath()).value_or(print::PrintStyle());
    platform::registerApplicationPath(QCoreApplication::applicationFilePath());
    UpdateMenuItems();
}

void TMainForm::run(void (TMainForm::*handler)())
{
    platform::runCommand(dialogs_, [this, handler] { (this->*handler)(); });
}

QAction* TMainForm::item(const QString& name) const
{
    // Looks through the window's children at any depth by object name, and gives null when no
    // action has that name.
    return findChild<QAction*>(name);
}

TMDIChild* TMainForm::activeRecipe() const
{
    return documents_->active();
}

void TMainForm::ShowHintText(const QString& hint)
{
    // An empty hint takes the last one away. A shown message has no time limit, so it stays until
    // it is cleared or another replaces it.
    if (hint.isEmpty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(hint);
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->exec(event->globalPos());
}

// View toggles.

bool TMainForm::toolbarShown() const
{
    // isHidden() rather than isVisible(), which would also be false while the main window itself
    // is not showing.
    return !SpeedPanel->isHidden();
}

bool TMainForm::statusBarShown() const
{
    return !StatusBar->isHidden();
}

void TMainForm::writeViewSettingsFile(const platform::ViewToggles& toggles)
{
    // The namespace is needed: inside the class the plain name finds this method, not the function
    // that writes the file. The same goes for writePrintStyleFile.
    app::writeViewSettingsFile(toggles, dialogs_);
}

void TMainForm::writePrintStyleFile(const print::PrintStyle& style)
{
    print::writePrintStyleFile(print::printStyleFilePath(), style, dialogs_);
}

void TMainForm::applyToolbar(bool shown)
{
    SpeedPanel->setVisible(shown);
    // The mark moves with the panel, because viewToggles() reads the marks and not the widgets.
    toolbar->setChecked(shown);
}

void TMainForm::applyHints(bool on)
{
    platform::hints::setEnabled(on);
    Hints1->setChecked(on);
}

void TMainForm::applyStatusBar(bool shown)
{
    StatusBar->setVisible(shown);
    StatusBar1->setChecked(shown);
}

app::ViewToggles TMainForm::viewToggles() const
{
    // The values go in by position, so their order must match the fields of ViewToggles.
    return {toolbar->isChecked(), Hints1->isChecked(), StatusBar1->isChecked()};
}

void TMainForm::ReadViewSettings()
{
    const auto toggles = app::readViewSettingsFile();
    // With no settings read, the widgets and marks stay as they were built.
    if (!toggles)
        return;
    applyToolbar(toggles->toolbar);
    applyHints(toggles->hints);
    if (toggles->hints)
        platform::hints::setTiming(500, 5000);
    applyStatusBar(toggles->statusBar);
}

void TMainForm::SaveViewSettings()
{
    app::writeViewSettingsFile(viewToggles(), dialogs_);
}

// The pop-up items are check items: their mark has already flipped when these run.
void TMainForm::toolbarClick()
{
    // With the toolbar showing, a click has already cleared the mark, so isChecked() is false
    // here: the panel is hidden and the saved settings say so. Saving comes second because it
    // reads the marks.
    applyToolbar(toolbar->isChecked());
    SaveViewSettings();
}

void TMainForm::Hints1Click()
{
    applyHints(Hints1->isChecked());
    SaveViewSettings();
}

void TMainForm::StatusBar1Click()
{
    applyStatusBar(StatusBar1->isChecked());
    SaveViewSettings();
}

// Closing.

bool TMainForm::CloseAllWindows()
{
    // Help is ended only after the recipe windows have closed; when one stays open, the program
    // goes on and still needs it.
    if (!documents_->CloseAllWindows())
        return false;
    platform::help::quit();
    return true;
}

// File > Exit comes through here as well, since it calls close(). Ignoring the event keeps the
// window open.
void TMainForm::closeEvent(QCloseEvent* event)
{
    // FormClose: a recipe window whose save failed keeps the program running.
    if (CloseAllWindows())
        event->accept();
    else
        event->ignore();
}
