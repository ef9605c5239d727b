#pragma once
// The window "Recipe Book": a search field, the categories with their number of recipes, and
// the recipes that match what is typed, narrowed at every keystroke. Not modal; it lives beside
// the recipe windows until closed, and closing it stops its work.

#include "book/ConflictTable.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QTableView;
class QTreeWidget;

namespace collection {
class Collection;
}

namespace book {

class BookCommands;
class LiveIndex;
class ResultsModel;

class BookWindow : public QWidget
{
    Q_OBJECT
public:
    // `open` opens a recipe file as the Open command does.
    // `files` does the list's commands on recipe files (move, rename, trash, Undo).
    BookWindow(const QString& programDir, std::function<void(const QString&)> open,
               collection::Collection& files, QWidget* parent = nullptr);
    ~BookWindow() override;

    // Shows the window in front with the search field focused.
    void showInFront();

    LiveIndex& live() const { return *live_; }
    bool loading() const;

signals:
    // The list shows everything found so far, and the loading has ended.
    void loaded();
    // Export Recipes... on the recipes chosen in the list.
    void exportWanted(const QStringList& paths);
    // Add to Shopping List on the recipes chosen in the list.
    void shoppingWanted(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the category list has chosen: every recipe, one folder, or a category that has
    // gone since (which holds nothing).
    struct Chosen
    {
        enum class Kind { All, Folder, Gone } kind = Kind::All;
        int folder = 0;
    };

    // The lists, the counts and the notices made anew from the index.
    void remake();
    // The recipe list made anew for the query and the chosen category.
    void refresh();
    void showNotice();
    void showConflicts();
    void fillCategories();
    void placeBelowMenus();
    void showProgress();
    void openCurrent();
    Chosen chosenFolder() const;

    std::unique_ptr<LiveIndex> live_;
    std::function<void(const QString&)> open_;
    QLineEdit* SearchField = nullptr;
    QTreeWidget* Categories = nullptr;
    QTableView* Recipes = nullptr;
    QProgressBar* Progress = nullptr;
    QStatusBar* StatusLine = nullptr;
    QLabel* ConflictCount = nullptr; // in the status line, while there are conflicts
    BookCommands* commands_ = nullptr;
    QLabel* Notice = nullptr; // what the book cannot do: folders not followed, recipes left out
    ResultsModel* model_ = nullptr;
    ConflictTable conflicts_;
    QElapsedTimer sinceRefresh_;
    qint64 refreshCost_ = 0; // nanoseconds the last making of the lists took
    bool behind_ = true;     // the lists do not show the index yet
};

} // namespace book
