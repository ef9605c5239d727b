#include "app/Main.h"

#include "about/about.h"
#include "app/ToolbarIcons.h"
#include "category/newcate.h"
#include "mail/mail1.h"
#include "options/options.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "print/RecipePrint.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"
#include "search/Commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using Handler = void (TMainForm::*)();

struct Entry
{
    const char* main;  // the main menu's item
    const char* popup; // its twin in the pop-up menu
    const char* caption;
    const char* shortcut;
    const char* hint;
    Handler handler;
    const char* popupCaption = nullptr; // where the twin reads otherwise
};

struct MenuTable
{
    const char* main;
    const char* popup;
    const char* caption;
    const char* hint;
    std::vector<Entry> entries;
};

const char* const kSeparator = "-";

std::vector<MenuTable> menuTables()
{
    using M = TMainForm;
    return {
        {"File1",
         "File2",
         "&File",
         "File related commands",
         {
             {"FileNewItem", "New1", "&New", "Ctrl+N", "Create a new file", &M::FileNewItemClick},
             {"NewCategory1", "NewCategory2", "&New Category...", "",
              "Create a new category to store your recipes in", &M::NewCategory1Click},
             {"FileOpenItem", "Open1", "&Open...", "Ctrl+O", "Open an existing file",
              &M::FileOpenItemClick},
             {"FileCloseItem", "Close1", "&Close", "", "Close current file",
              &M::FileCloseItemClick},
             {"FileSaveItem", "Save1", "&Save", "Ctrl+S", "Save current file",
              &M::FileSaveItemClick},
             {"FileSaveAsItem", "SaveAs1", "Save &As...", "Ctrl+A", "Save current file as...",
              &M::FileSaveAsItemClick},
             {"N2", "N6", kSeparator, "", "", nullptr},
             {"Print1", "Print2", "&Print...", "Ctrl+P", "Print out a file", &M::Print1Click},
             {"PrinterSetup1", "PrinterSetup3", "P&rinter Setup...", "", "Change printer settings",
              &M::PrinterSetup1Click},
             {"N3", "N7", kSeparator, "", "", nullptr},
             {"Option1", "Options1", "Op&tions...", "", "Change the options for Marjolet",
              &M::Option1Click},
             {"N1", "N8", kSeparator, "", "", nullptr},
             {"FileExitItem", "Exit1", "E&xit", "", "Exit Marjolet", &M::FileExitItemClick},
         }},
        {"Edit",
         "Edit1",
         "&Edit",
         "Editing commands",
         {
             {"Undo1", "Undo2", "&Undo", "Ctrl+Z", "Undo last action", &M::Undo1Click},
             {"N4", "N9", kSeparator, "", "", nullptr},
             {"Cut1", "Cut2", "C&ut", "Ctrl+X", "Delete and copy selection to the clipboard",
              &M::Cut1Click},
             {"Copy1", "Copy2", "&Copy", "Ctrl+C", "Copy selection to the clipboard",
              &M::Copy1Click},
             {"Paste1", "Paste2", "&Paste", "Ctrl+V", "Paste from clipboard at cursor",
              &M::Paste1Click},
             {"N10", "N11", kSeparator, "", "", nullptr},
             {"Find1", "Find2", "&Find...", "Ctrl+F", "", &M::Find1Click},
             {"Replace1", "Replace2", "&Replace...", "Ctrl+R", "", &M::Replace1Click},
             {"SearchAgain1", "SearchAgain2", "&Search Again", "F3", "", &M::SearchAgain1Click},
         }},
        {"Internet1",
         "Internet2",
         "&Internet",
         "Internet related items",
         {
             {"Emailthisrecipetoafriend1", "Emailthisrecipetoafriend2",
              "&E-mail this recipe to a friend...", "", "E-mail someone this recipe",
              &M::Emailthisrecipetoafriend1Click},
         }},
        {"Window1",
         "Window2",
         "&Window",
         "Window related commands such as Tile and Cascade",
         {
             {"WindowCascadeItem", "Cascade1", "&Cascade", "", "Arrange windows to overlap",
              &M::WindowCascadeItemClick},
             {"WindowTileItem", "Tile1", "&Tile", "", "Arrange windows without overlap",
              &M::WindowTileItemClick},
             {"WindowMinimizeItem", "MinimizeAll1", "&Minimize All", "", "Minimize all windows",
              &M::WindowMinimizeItemClick},
             {"WindowArrangeItem", "ArrangeIcons1", "&Arrange Icons", "",
              "Arrange window icons at bottom of main window", &M::WindowArrangeItemClick},
         }},
        {"Help1",
         "Help2",
         "&Help",
         "Help commands",
         {
             {"Contents1", "Contents2", "&Contents...", "", "Help file Contents",
              &M::Contents1Click},
             {"HelponHelp1", "HelponHelp2", "&Help on Help...", "",
              "How to use the Help file system", &M::HelponHelp1Click, "&Help on Help"},
             {"N12", "N13", kSeparator, "", "", nullptr},
             {"HelpAboutItem", "About1", "&About...", "", "About Marjolet", &M::HelpAboutItemClick},
         }},
    };
}

struct ButtonRow
{
    const char* name;
    int left;
    const char* hint;
    Handler handler;
};

std::vector<ButtonRow> buttonRows()
{
    using M = TMainForm;
    return {
        {"SpeedButton1", 8, "New|Create a new file", &M::FileNewItemClick},
        {"OpenBtn", 39, "Open...|Open an existing file", &M::FileOpenItemClick},
        {"SaveBtn", 63, "Save|Save current file", &M::FileSaveItemClick},
        {"SpeedButton2", 96, "Print...|Print out a file", &M::Print1Click},
        {"SpeedButton3", 120, "Printer Setup...|Change printer settings", &M::PrinterSetup1Click},
        {"SpeedButton4", 152, "Options...|Change the options for Marjolet", &M::Option1Click},
        {"SpeedButton5", 192, "Undo|Undo last action", &M::Undo1Click},
        {"SpeedButton6", 224, "Cut|Delete and copy selection to the clipboard", &M::Cut1Click},
        {"SpeedButton7", 248, "Copy|Copy selection to the clipboard", &M::Copy1Click},
        {"SpeedButton8", 272, "Paste|Paste from clipboard at cursor", &M::Paste1Click},
        {"SpeedButton13", 312, "About...|About Marjolet", &M::HelpAboutItemClick},
        {"ExitBtn", 352, "Exit|Exit Marjolet", &M::FileExitItemClick},
    };
}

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

QString TMainForm::title()
{
    return QStringLiteral("Marjolet  Ver 0.9b");
}

TMainForm::TMainForm(platform::Dialogs& dialogs) : dialogs_(dialogs)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(title());
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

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

    documents_ = std::make_unique<recipe::Documents>(*mdi_, dialogs_);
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

Tcategory& TMainForm::category()
{
    if (!category_)
        category_ = std::make_unique<Tcategory>(dialogs_, this);
    return *category_;
}

TMainForm::~TMainForm()
{
    // FormDestroy: the commands are no longer looked at once the window is going away.
    disconnect(activeFormChange_);
    disconnect(documents_.get(), nullptr, this, nullptr);
    platform::hints::setLongHintHandler({});
}

void TMainForm::FormCreate()
{
    platform::hints::setLongHintHandler([this](const QString& hint) { ShowHintText(hint); });
    QCoreApplication::setApplicationName(title());
    platform::help::setContext(this, 1003, platform::helpFile());
    activeFormChange_ =
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &TMainForm::UpdateMenuItems);
    connect(documents_.get(), &recipe::Documents::windowsChanged, this,
            &TMainForm::UpdateMenuItems);
    ReadViewSettings();
    PrintStyle = print::PrintStyle();
    platform::registerApplicationPath(QCoreApplication::applicationFilePath());
    UpdateMenuItems();
}

void TMainForm::run(Handler handler)
{
    platform::runCommand(dialogs_, [this, handler] { (this->*handler)(); });
}

QAction* TMainForm::makeItem(QMenu* menu, const char* name, const QString& caption,
                             const char* shortcut, const QString& hint, Handler handler,
                             bool popupTwin)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    platform::hints::setHint(action, hint);
    if (*shortcut) {
        action->setShortcut(QKeySequence(QLatin1String(shortcut)));
        if (popupTwin) {
            // Shown in the pop-up, but only the main menu's item answers the key, so one key
            // runs one command.
            action->setShortcutContext(Qt::WidgetShortcut);
        } else {
            // The window carries the item too, so its key still works while its menu is hidden.
            addAction(action);
        }
    }
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
    menu->addAction(action);
    return action;
}

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    for (const MenuTable& menu : menuTables()) {
        QMenu* mainMenu = bar->addMenu(QLatin1String(menu.caption));
        QMenu* popupMenu = PopupMenu1->addMenu(QLatin1String(menu.caption));
        mainMenu->menuAction()->setObjectName(QLatin1String(menu.main));
        popupMenu->menuAction()->setObjectName(QLatin1String(menu.popup));
        mainMenu->setObjectName(QLatin1String(menu.main) + QStringLiteral("Menu"));
        popupMenu->setObjectName(QLatin1String(menu.popup) + QStringLiteral("Menu"));
        platform::hints::setHint(mainMenu->menuAction(), QLatin1String(menu.hint));
        platform::hints::setHint(popupMenu->menuAction(), QLatin1String(menu.hint));
        for (const Entry& e : menu.entries) {
            if (QLatin1String(e.caption) == QLatin1String(kSeparator)) {
                mainMenu->addSeparator()->setObjectName(QLatin1String(e.main));
                popupMenu->addSeparator()->setObjectName(QLatin1String(e.popup));
                continue;
            }
            makeItem(mainMenu, e.main, QLatin1String(e.caption), e.shortcut, QLatin1String(e.hint),
                     e.handler, false);
            makeItem(popupMenu, e.popup, QLatin1String(e.popupCaption ? e.popupCaption : e.caption),
                     e.shortcut, QLatin1String(e.hint), e.handler, true);
        }
        if (QLatin1String(menu.main) == QLatin1String("Window1")) {
            windowMenu_ = mainMenu;
            connect(mainMenu, &QMenu::aboutToShow, this, &TMainForm::fillWindowList);
        }
    }

    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N5"));
    struct Toggle
    {
        const char* name;
        const char* caption;
        const char* hint;
        Handler handler;
    };
    for (const Toggle& t :
         {Toggle{"toolbar", "Toolbar", "Toggles the toolbar on or off", &TMainForm::toolbarClick},
          Toggle{"Hints1", "Hints", "Toggles the hints on or off", &TMainForm::Hints1Click},
          Toggle{"StatusBar1", "Status Bar", "Toggles the status bar on or off",
                 &TMainForm::StatusBar1Click}}) {
        QAction* action = makeItem(PopupMenu1, t.name, QLatin1String(t.caption), "",
                                   QLatin1String(t.hint), nullptr, true);
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::triggered, this, [this, h = t.handler] { run(h); });
    }
}

void TMainForm::buildToolbar()
{
    for (const ButtonRow& b : buttonRows()) {
        auto* button = new QToolButton(SpeedPanel);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.left, 2, 25, 25);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(app::toolbarIcon(QLatin1String(b.name)));
        platform::hints::setHint(button, QLatin1String(b.hint));
        if (b.handler)
            connect(button, &QToolButton::clicked, this, [this, h = b.handler] { run(h); });
    }
    SpeedPanel->findChild<QToolButton*>(QStringLiteral("SaveBtn"))->setEnabled(false);
}

QAction* TMainForm::item(const QString& name) const
{
    return findChild<QAction*>(name);
}

TMDIChild* TMainForm::activeRecipe() const
{
    return documents_->active();
}

void TMainForm::ShowHintText(const QString& hint)
{
    if (hint.isEmpty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(hint);
}

void TMainForm::UpdateMenuItems()
{
    const bool any = documents_->count() > 0;
    for (const char* name : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "Print1", "Close1",
                             "Save1", "SaveAs1", "Print2"}) {
        if (QAction* a = item(QLatin1String(name)))
            a->setEnabled(any);
    }
    for (const char* name : {"SaveBtn", "SpeedButton2", "SpeedButton5", "SpeedButton6",
                             "SpeedButton7", "SpeedButton8"}) {
        if (auto* b = SpeedPanel->findChild<QToolButton*>(QLatin1String(name)))
            b->setEnabled(any);
    }
    for (const char* name : {"Edit", "Internet1", "Window1", "Edit1", "Internet2", "Window2"}) {
        if (QAction* a = item(QLatin1String(name)))
            a->setVisible(any);
    }
}

void TMainForm::fillWindowList()
{
    for (QAction* a : windowList_)
        delete a;
    windowList_.clear();
    const QList<TMDIChild*> windows = documents_->windows();
    if (windows.isEmpty())
        return;
    windowList_ << windowMenu_->addSeparator();
    TMDIChild* current = documents_->active();
    int number = 1;
    for (TMDIChild* w : windows) {
        QAction* a = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(number++).arg(
            w->caption().replace(QLatin1Char('&'), QStringLiteral("&&"))));
        a->setCheckable(true);
        a->setChecked(w == current);
        connect(a, &QAction::triggered, this, [this, w] {
            if (documents_->windows().contains(w) && w->frame())
                mdi_->setActiveSubWindow(w->frame());
        });
        windowList_ << a;
    }
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->exec(event->globalPos());
}

// View toggles.

bool TMainForm::toolbarShown() const
{
    return !SpeedPanel->isHidden();
}

bool TMainForm::statusBarShown() const
{
    return !StatusBar->isHidden();
}

void TMainForm::writeViewSettingsFile(bool toolbar, bool hints, bool statusBar)
{
    app::writeViewSettingsFile({toolbar, hints, statusBar}, dialogs_);
}

void TMainForm::applyToolbar(bool shown)
{
    SpeedPanel->setVisible(shown);
    item(QStringLiteral("toolbar"))->setChecked(shown);
}

void TMainForm::applyHints(bool on)
{
    platform::hints::setEnabled(on);
    item(QStringLiteral("Hints1"))->setChecked(on);
}

void TMainForm::applyStatusBar(bool shown)
{
    StatusBar->setVisible(shown);
    item(QStringLiteral("StatusBar1"))->setChecked(shown);
}

app::ViewToggles TMainForm::viewToggles() const
{
    return {item(QStringLiteral("toolbar"))->isChecked(),
            item(QStringLiteral("Hints1"))->isChecked(),
            item(QStringLiteral("StatusBar1"))->isChecked()};
}

void TMainForm::ReadViewSettings()
{
    const auto toggles = app::readViewSettingsFile();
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
    applyToolbar(item(QStringLiteral("toolbar"))->isChecked());
    SaveViewSettings();
}

void TMainForm::Hints1Click()
{
    applyHints(item(QStringLiteral("Hints1"))->isChecked());
    SaveViewSettings();
}

void TMainForm::StatusBar1Click()
{
    applyStatusBar(item(QStringLiteral("StatusBar1"))->isChecked());
    SaveViewSettings();
}

// Document commands.

void TMainForm::FileNewItemClick()
{
    documents_->FileNewItemClick();
}

void TMainForm::FileOpenItemClick()
{
    documents_->OpenRecipe();
}

void TMainForm::FileCloseItemClick()
{
    documents_->FileCloseItemClick();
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
    Mail.MailDate = w->Edit1->text();
    Mail.MailName = w->Edit2->text();
    Mail.MailFrom = w->Edit3->text();
    Mail.MailIngredients = w->Memo1->text();
    Mail.MailDirections = w->Memo2->text();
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
    const print::RecipeText text{w->Edit2->text(), w->Edit1->text(), w->Edit3->text(),
                                 w->Memo1->text(), w->Memo2->text()};
    print::printRecipe(text, PrintStyle, printer(), dialogs_);
    if (printer_->printerState() != QPrinter::Idle) {
        // A printer that failed mid-job refuses every later one: start afresh on the same
        // printer, so the user can try again once the problem is fixed.
        const QString name = printer_->printerName();
        printer_ = std::make_unique<QPrinter>();
        printer_->setPrinterName(name);
    }
}

QPrinter& TMainForm::printer()
{
    // Made on first use: asking the print system for its printers takes a while, and a session
    // that never prints need not wait for it at start-up.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void TMainForm::PrinterSetup1Click()
{
    print::printerSetup(printer(), dialogs_);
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
        frames[i]->setFixedSize(area.width(), height);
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
    platform::help::showHelpOnHelp();
}

// Closing.

bool TMainForm::CloseAllWindows()
{
    if (!documents_->CloseAllWindows())
        return false;
    platform::help::quit();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // FormClose: a recipe window whose save failed keeps the program running.
    if (CloseAllWindows())
        event->accept();
    else
        event->ignore();
}
