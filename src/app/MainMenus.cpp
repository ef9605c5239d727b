/*
 * Builds the main menu, a pop-up copy of it and the toolbar, and keeps them in step with the open
 * recipes. buildMenus walks the rows of menuTables and has makeItem create two actions for each
 * command, one per menu; buildToolbar makes one button per row of buttonRows. Commands and buttons
 * alike reach their handlers through run. The object names in the tables are the link between the
 * parts: UpdateMenuItems finds items and buttons by them, so a name changed in a table has to be
 * changed there too.
 */
#include "app/Main.h"

#include "platform/Hints.h"
#include "platform/Pictures.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

// The main menu, the pop-up menu and the toolbar, made from one table each, and the rule that
// enables and shows them.

namespace {

using Handler = void (TMainForm::*)();

// One command, or one separator, as it stands in both menus. An empty shortcut means no key, and a
// separator has a null handler. Rows that give six values leave popupCaption null, and the twin
// then takes caption.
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

// A caption of just this text makes a row a separator; buildMenus compares the characters, not the
// pointers.
const char* const kSeparator = "-";

// Order here is order on screen, for the menus and for their rows.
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
             {"RecipeBook1", "RecipeBook2", "Recipe &Book...", "Ctrl+B",
              "Find any recipe of any category as you type", &M::RecipeBook1Click},
             {"ImportRecipes1", "ImportRecipes2", "&Import Recipes...", "",
              "Bring in recipes from other recipe programs' files", &M::ImportRecipes1Click},
             {"ExportRecipes1", "ExportRecipes2", "&Export Recipes...", "",
              "Write recipes to a file that other recipe programs read", &M::ExportRecipes1Click},
             {"ShowShoppingList1", "ShowShoppingList2", "S&hopping List...", "",
              "Show the shopping list", &M::ShowShoppingList1Click},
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
             {"PrintPreview1", "PrintPreview2", "Print Pre&view...", "",
              "Show the recipe as it will print", &M::PrintPreview1Click},
             {"ExportPdf1", "ExportPdf2", "Export as P&DF...", "",
              "Write the recipe to a PDF file as it prints", &M::ExportPdf1Click},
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
             {"N14", "N15", kSeparator, "", "", nullptr},
             {"ScaleRecipe1", "ScaleRecipe2", "&Scale Recipe...", "",
              "Scale the ingredients by a factor or to a number of servings",
              &M::ScaleRecipe1Click},
             {"AddToShoppingList1", "AddToShoppingList2", "Add to Shopping &List", "",
              "Add the recipe's ingredients to the shopping list", &M::AddToShoppingList1Click},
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

// One toolbar button. left is its x position in pixels within SpeedPanel, and hint holds a short
// text and a long one with a bar between them.
struct ButtonRow
{
    const char* name;
    int left;
    const char* hint;
    Handler handler;
    const char* picture; // its freedesktop name in the desktop's icon theme (platform::Pictures)
};

// Inside a group the buttons stand 24 pixels apart, one less than their width of 25, so neighbours
// share a column: OpenBtn covers 39 to 63 and SaveBtn starts at 63. A wider step starts a new
// group. Positions are absolute, so a button put in between means moving those to its right by
// hand.
std::vector<ButtonRow> buttonRows()
{
    using M = TMainForm;
    return {
        {"SpeedButton1", 8, "New|Create a new file", &M::FileNewItemClick, "document-new"},
        {"OpenBtn", 39, "Open...|Open an existing file", &M::FileOpenItemClick, "document-open"},
        {"SaveBtn", 63, "Save|Save current file", &M::FileSaveItemClick, "document-save"},
        {"SpeedButton2", 96, "Print...|Print out a file", &M::Print1Click, "document-print"},
        {"SpeedButton3", 120, "Printer Setup...|Change printer settings", &M::PrinterSetup1Click,
         "document-page-setup"},
        {"SpeedButton4", 152, "Options...|Change the options for Marjolet", &M::Option1Click,
         "preferences-system"},
        {"SpeedButton5", 192, "Undo|Undo last action", &M::Undo1Click, "edit-undo"},
        {"SpeedButton6", 224, "Cut|Delete and copy selection to the clipboard", &M::Cut1Click,
         "edit-cut"},
        {"SpeedButton7", 248, "Copy|Copy selection to the clipboard", &M::Copy1Click, "edit-copy"},
        {"SpeedButton8", 272, "Paste|Paste from clipboard at cursor", &M::Paste1Click,
         "edit-paste"},
        {"SpeedButton13", 312, "About...|About Marjolet", &M::HelpAboutItemClick, "help-about"},
        {"ExitBtn", 352, "Exit|Exit Marjolet", &M::FileExitItemClick, "application-exit"},
    };
}

} // namespace

// Makes one action, owned by the form and not by the menu, and appends it to the menu. An empty
// shortcut sets no key, but a null one is not allowed, as its first character is read. With a null
// handler nothing is connected, and that is left to the caller, as for the toggles in buildMenus.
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
    // The handler is captured by value, since the table row it came from is gone once buildMenus
    // has finished its loop.
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
    menu->addAction(action);
    return action;
}

// Fills the menu bar and PopupMenu1 side by side from the same rows, then adds three tick items
// that only the pop-up has. A second call would add everything again.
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
        // The menu gets a name of its own beside that of its action, such as File1Menu beside
        // File1, so a lookup by name can tell them apart.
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
            // The twin shows popupCaption where the row has one: HelponHelp2 reads "&Help on
            // Help", while HelponHelp1 ends in three dots.
            makeItem(popupMenu, e.popup, QLatin1String(e.popupCaption ? e.popupCaption : e.caption),
                     e.shortcut, QLatin1String(e.hint), e.handler, true);
        }
        // Only the main menu's Window menu lists the open windows; its twin in the pop-up keeps to
        // the four fixed commands.
        if (QLatin1String(menu.main) == QLatin1String("Window1")) {
            windowMenu_ = mainMenu;
            connect(mainMenu, &QMenu::aboutToShow, this, &TMainForm::fillWindowList);
        }
    }

    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N5"));
    // member points at the form's own pointer, so one loop can build each item and also store it
    // in its field.
    struct Toggle
    {
        QAction** member;
        const char* name;
        const char* caption;
        const char* hint;
        Handler handler;
    };
    for (const Toggle& t :
         {Toggle{&toolbar, "toolbar", "Toolbar", "Toggles the toolbar on or off",
                 &TMainForm::toolbarClick},
          Toggle{&Hints1, "Hints1", "Hints", "Toggles the hints on or off",
                 &TMainForm::Hints1Click},
          Toggle{&StatusBar1, "StatusBar1", "Status Bar", "Toggles the status bar on or off",
                 &TMainForm::StatusBar1Click}}) {
        QAction* action = makeItem(PopupMenu1, t.name, QLatin1String(t.caption), "",
                                   QLatin1String(t.hint), nullptr, true);
        // All three start ticked. setChecked does not emit triggered, so no handler runs during
        // the build; on a click Qt flips the tick first, and the handler finds the new state.
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::triggered, this, [this, h = t.handler] { run(h); });
        *t.member = action;
    }
}

// SpeedPanel has to exist already; it becomes the owner of the buttons, and UpdateMenuItems
// searches it for them.
void TMainForm::buildToolbar()
{
    for (const ButtonRow& b : buttonRows()) {
        auto* button = new QToolButton(SpeedPanel);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.left, 2, 25, 25);
        button->setAutoRaise(true);
        // A click leaves the focus in the text field, which the edit buttons need, as edit
        // requests go to the field that has it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(platform::themedPicture(QLatin1StringView(b.picture)));
        platform::hints::setHint(button, QLatin1String(b.hint));
        // A screen reader says the short hint; the long one is the description.
        button->setAccessibleName(QString::fromLatin1(b.hint).section(QLatin1Char('|'), 0, 0));
        if (b.handler)
            connect(button, &QToolButton::clicked, this, [this, h = b.handler] { run(h); });
    }
    // Save starts disabled, ahead of the first UpdateMenuItems. The result is used untested, so
    // buttonRows must keep a row named SaveBtn.
    SpeedPanel->findChild<QToolButton*>(QStringLiteral("SaveBtn"))->setEnabled(false);
}

// Enables or shows what needs an open recipe, judged by the document count alone, so it has to run
// again when the first recipe opens or the last one closes. It sets absolute states, so an extra
// call changes nothing.
void TMainForm::UpdateMenuItems()
{
    const bool any = documents_->count() > 0;
    // These File items go grey instead of vanishing with their menu, which also holds commands
    // that need no recipe, such as New and Open.
    for (const char* name :
         {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "Print1", "PrintPreview1",
          "ExportPdf1", "Close1", "Save1", "SaveAs1", "Print2", "PrintPreview2", "ExportPdf2"}) {
        if (QAction* a = item(QLatin1String(name)))
            a->setEnabled(any);
    }
    for (const char* name : {"SaveBtn", "SpeedButton2", "SpeedButton5", "SpeedButton6",
                             "SpeedButton7", "SpeedButton8"}) {
        if (auto* b = SpeedPanel->findChild<QToolButton*>(QLatin1String(name)))
            b->setEnabled(any);
    }
    // Whole menus vanish here, yet makeItem also gave the window the main items that have a key.
    // Ctrl+F or Ctrl+Z can therefore still reach its handler with no recipe open, and the handler
    // has to allow for that.
    for (const char* name : {"Edit", "Internet1", "Window1", "Edit1", "Internet2", "Window2"}) {
        if (QAction* a = item(QLatin1String(name)))
            a->setVisible(any);
    }
}

// Rebuilds the end of the Window menu just before it shows: a separator, then one tick item per
// open recipe, or nothing at all when none is open.
void TMainForm::fillWindowList()
{
    // Deleting an action also takes it out of the menu. The list has to be cleared afterwards, or
    // the next call would delete the same pointers again.
    for (QAction* a : windowList_)
        delete a;
    windowList_.clear();
    const QList<TMDIChild*> windows = documents_->windows();
    if (windows.isEmpty())
        return;
    // The separator is kept in windowList_ too; otherwise each showing of the menu would leave one
    // more behind.
    windowList_ << windowMenu_->addSeparator();
    TMDIChild* current = documents_->active();
    int number = 1;
    for (TMDIChild* w : windows) {
        // An ampersand marks the mnemonic, so those in a caption are doubled to show as
        // themselves: the second window, "Salt & Pepper", becomes "&2 Salt && Pepper" and answers
        // to 2. The caption goes in last, so a percent sign in it is not taken for a marker.
        QAction* a = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(number++).arg(
            w->caption().replace(QLatin1Char('&'), QStringLiteral("&&"))));
        a->setCheckable(true);
        a->setChecked(w == current);
        // The recipe may have closed since the item was made, so its pointer is looked up among
        // the open windows, by address alone, before it is used.
        connect(a, &QAction::triggered, this, [this, w] {
            if (documents_->windows().contains(w) && w->frame())
                mdi_->setActiveSubWindow(w->frame());
        });
        windowList_ << a;
    }
}
