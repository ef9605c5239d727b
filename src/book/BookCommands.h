#pragma once
// The commands of the book's list, on every recipe chosen in it (Ctrl and Shift choose several,
// Ctrl+A all): Open (Enter), Move to Category..., Rename... (F2), Duplicate, Move to Trash
// (Delete), Show in File Manager, Export Recipes..., Add to Shopping List, Resolve Conflict...
// (on a recipe with a conflict copy beside its file) and Undo (Ctrl+Z), in the list's context
// menu and on its keys.
// Recipes dragged from the list onto a category of the category list, or onto "All recipes" for
// the program directory itself, move there. The book's status line tells what each did.

#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QMimeData;
class QStatusBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace collection {
class Collection;
}

namespace book {

class ConflictTable;
class ResultsModel;

class BookCommands : public QObject
{
    Q_OBJECT
public:
    // The parts of the book's window the commands work on.
    struct Parts
    {
        QTableView* recipes;
        QTreeWidget* categories;
        ResultsModel* model;
        QStatusBar* status;
        const ConflictTable* conflicts;
    };
    // `folderRole` is the category list's role for a row's folder (no value for "All recipes";
    // rows without the role and that are not the first row take no recipes).
    BookCommands(Parts parts, int folderRole, const QString& programDir,
                 collection::Collection& files, std::function<void(const QString&)> open);

    // The paths of the recipes chosen in the list, in list order.
    QStringList chosen() const;
    // Opens every chosen recipe.
    void openChosen();

    // The mime type of recipes dragged from the list.
    static QString mimeType();

signals:
    // Export Recipes... on the chosen recipes.
    void exportWanted(const QStringList& paths);
    // Add to Shopping List on the chosen recipes.
    void shoppingWanted(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* add(const char* name, const QString& text, const QKeySequence& key,
                 void (BookCommands::*handler)());
    void updateActions();
    void tell(const QString& what);

    void moveToCategory();
    void rename();
    void duplicate();
    void moveToTrash();
    void showInFileManager();
    void undo();
    void exportChosen();
    void shopChosen();
    void resolveConflict();
    void addFolder();
    void removeFolder();

    // The folder of a row of the category list and its name; empty when it takes no recipes.
    QString folderOfRow(const QTreeWidgetItem* row) const;
    void drop(const QMimeData* data, const QTreeWidgetItem* row);

    Parts parts_;
    int folderRole_;
    QString programDir_;
    collection::Collection& files_;
    std::function<void(const QString&)> open_;
    QList<QAction*> onChosen_; // the commands that need a chosen recipe
    QAction* undo_ = nullptr;
    QAction* removeFolder_ = nullptr;
    QAction* resolve_ = nullptr;
};

} // namespace book
