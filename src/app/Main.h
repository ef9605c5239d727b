#pragma once
// The main window: the frame that holds the recipe windows, with the main menu, the pop-up menu,
// the toolbar and the status bar. It owns every command; each handler is one line that hands the
// work to the subsystem that does it.

#include "app/ViewSettings.h"
#include "mail/MailSnapshot.h"
#include "options/ViewControl.h"
#include "print/CurrentPrinter.h"
#include "print/PrintStyle.h"
#include "search/SearchState.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QMdiArea;
class TAboutBox;
class TOptionsDialog;
class Tmail;
class Tcategory;
class QMenu;
class QStatusBar;
class QToolButton;
class TMDIChild;

namespace book {
class BookWindow;
}

namespace kitchen {
class ShoppingWindow;
}
namespace platform {
class Dialogs;
}
namespace recipe {
class Documents;
}
namespace collection {
class Collection;
class Places;
} // namespace collection
namespace recovery {
class Keeper;
class RecoverWindow;
} // namespace recovery

class TMainForm : public QMainWindow, public options::ViewControl
{
    Q_OBJECT
public:
    explicit TMainForm(platform::Dialogs& dialogs);
    ~TMainForm() override;

    static QString title();

    // The process-wide values the commands share.
    print::PrintStyle PrintStyle;
    search::SearchState Search; // SearchText, IngredientsPos, DirectionsPos
    mail::MailSnapshot Mail;    // the recipe the mail dialog sends
    QString MailList;           // the shopping list as its mail dialog sends it

    recipe::Documents& documents() const { return *documents_; }
    collection::Collection& collection() const { return *collection_; }
    recovery::Keeper& recovery() const { return *recovery_; }
    TMDIChild* activeRecipe() const;
    QMdiArea* mdiArea() const { return mdi_; }

    // The dialogs that live for the whole run.
    TAboutBox& AboutBox();
    Tcategory& category();
    TOptionsDialog& OptionsDialog();
    Tmail& mailDialog();
    // The mail dialog of the shopping list: the same sender and settings, the list for a body.
    Tmail& listMailDialog();
    // The recipe book while it is open, or none.
    book::BookWindow* recipeBook() const;

    // Components by name, for the commands and for tests.
    QAction* item(const QString& name) const;
    QMenu* PopupMenu1 = nullptr;
    QWidget* SpeedPanel = nullptr;
    QStatusBar* StatusBar = nullptr;
    // The pop-up menu's three view toggles; their check marks mirror what is shown.
    QAction* toolbar = nullptr;
    QAction* Hints1 = nullptr;
    QAction* StatusBar1 = nullptr;

    // The view toggles: the pop-up items' check marks and what they act on, set together.
    bool toolbarShown() const override;
    bool statusBarShown() const override;
    void applyToolbar(bool shown) override;
    void applyHints(bool on) override;
    void applyStatusBar(bool shown) override;
    void writeViewSettingsFile(const platform::ViewToggles& toggles) override;
    void writePrintStyleFile(const print::PrintStyle& style) override;
    app::ViewToggles viewToggles() const;

    // Opens each recipe file as Open does once its dialog has chosen it: the same boxes, the
    // limit of ten (its box shown once, the files after it left alone). For the command line,
    // files dropped on the window and files a second start hands over.
    void openFiles(const QStringList& paths);
    // Opens the import dialog with these files read into its list, as if chosen there: for
    // `marjolet --import`, and for files dropped on the window that are not recipe files.
    void importFiles(const QStringList& paths);
    // Shows the main window again if minimised, raises it and gives it the focus.
    void bringToFront();
    // At the start: the window "Recover Unsaved Recipes" over the main window, when a program
    // that is gone left recipes unsaved; nothing otherwise.
    void offerRecovery();
    recovery::RecoverWindow* recoverWindow() const;

    // The commands.
    void FileNewItemClick();
    void FileOpenItemClick();
    void FileCloseItemClick();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void FileExitItemClick();
    void NewCategory1Click();
    void RecipeBook1Click();
    void ImportRecipes1Click();
    void ExportRecipes1Click();
    // The export dialog with these recipe files listed; for the recipe book's selection.
    void exportRecipeFiles(const QStringList& paths);
    void Print1Click();
    void PrintPreview1Click();
    void ExportPdf1Click();
    void PrinterSetup1Click();
    void HelpAboutItemClick();
    void Option1Click();
    void Emailthisrecipetoafriend1Click();
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Find1Click();
    void SearchAgain1Click();
    void Replace1Click();
    void ScaleRecipe1Click();
    void AddToShoppingList1Click();
    void ShowShoppingList1Click();
    // Adds the ingredients of these recipe files to the shopping list; for the recipe book's
    // selection.
    void addRecipeFilesToShoppingList(const QStringList& paths);
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowMinimizeItemClick();
    void WindowArrangeItemClick();
    void Contents1Click();
    void HelponHelp1Click();
    void toolbarClick();
    void Hints1Click();
    void StatusBar1Click();

    void UpdateMenuItems();
    void ShowHintText(const QString& hint);
    void ReadViewSettings();
    void SaveViewSettings();
    // Closes every recipe window and ends help; false when one of them stays open.
    bool CloseAllWindows();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Recipe files dropped from the file manager open as Open does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void buildMenus();
    void buildToolbar();
    void fillWindowList();
    void scaleRecipe(TMDIChild& window);
    kitchen::ShoppingWindow& shoppingList();
    void showShoppingList();
    void run(void (TMainForm::*handler)());
    QAction* makeItem(QMenu* menu, const char* name, const QString& caption, const char* shortcut,
                      const QString& hint, void (TMainForm::*handler)(), bool popupTwin);

    platform::Dialogs& dialogs_;
    QMdiArea* mdi_ = nullptr;
    std::unique_ptr<recipe::Documents> documents_;
    std::unique_ptr<collection::Collection> collection_;
    std::unique_ptr<collection::Places> places_;
    // The recovery files of the windows with unsaved changes.
    std::unique_ptr<recovery::Keeper> recovery_;
    QPointer<recovery::RecoverWindow> recoverWindow_;
    // The printer chosen in the print and printer setup dialogs; it stays current for the run.
    print::CurrentPrinter printer_;
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<TOptionsDialog> options_;
    std::unique_ptr<Tcategory> category_;
    std::unique_ptr<Tmail> mail_;
    std::unique_ptr<Tmail> listMail_;
    QPointer<book::BookWindow> book_;
    QPointer<kitchen::ShoppingWindow> shopping_;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> windowList_;
    QMetaObject::Connection activeFormChange_;
};
