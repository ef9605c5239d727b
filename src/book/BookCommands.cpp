/*
 * Runs the recipe book's commands on the chosen recipes and on the category list. The constructor
 * hangs an action for each command on one of the two lists; its slot asks chosen() for file paths,
 * hands them to files_, and passes the text that comes back to tell(), which shows it and
 * refreshes what is enabled. Opening goes out through a callback, export and shopping through
 * signals. Recipes dragged onto a category come in by eventFilter and drop(), and end in the same
 * files_.move as the menu command.
 */
#include "book/BookCommands.h"

#include "book/ConflictTable.h"
#include "book/Index.h"
#include "book/ResultsModel.h"
#include "collection/Collection.h"
#include "collection/Places.h"
#include "conflicts/ConflictDialog.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

namespace book {

// The recipe list must have its model set before this runs: the connections below go to the list's
// present selection model, and setModel would replace that one. The list is also the parent, so
// the commands end with it.
BookCommands::BookCommands(Parts parts, int folderRole, const QString& programDir,
                           collection::Collection& files, std::function<void(const QString&)> open)
    : QObject(parts.recipes), parts_(parts), folderRole_(folderRole), programDir_(programDir),
      files_(files), open_(std::move(open))
{
    QTableView* list = parts_.recipes;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setDefaultDropAction(Qt::MoveAction);
    // The context menu is made of the list's own actions in the order they are added, so the order
    // of the add() calls below is the order in the menu.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    parts_.categories->viewport()->setAcceptDrops(true);
    // In a scrolling view the drag and drop events arrive at the viewport, not at the tree itself,
    // so the filter sits there.
    parts_.categories->viewport()->installEventFilter(this);

    onChosen_ << add("OpenRecipes", QStringLiteral("Open"), QKeySequence(Qt::Key_Return),
                     &BookCommands::openChosen);
    onChosen_ << add("MoveToCategory", QStringLiteral("Move to Category..."), {},
                     &BookCommands::moveToCategory);
    onChosen_ << add("RenameRecipe", QStringLiteral("Rename..."), QKeySequence(Qt::Key_F2),
                     &BookCommands::rename);
    onChosen_ << add("DuplicateRecipes", QStringLiteral("Duplicate"), {}, &BookCommands::duplicate);
    onChosen_ << add("TrashRecipes", QStringLiteral("Move to Trash"), QKeySequence(Qt::Key_Delete),
                     &BookCommands::moveToTrash);
    onChosen_ << add("ShowInFileManager", QStringLiteral("Show in File Manager"), {},
                     &BookCommands::showInFileManager);
    onChosen_ << add("ExportChosen", QStringLiteral("Export Recipes..."), {},
                     &BookCommands::exportChosen);
    onChosen_ << add("ShopChosen", QStringLiteral("Add to Shopping List"), {},
                     &BookCommands::shopChosen);
    resolve_ = add("ResolveConflict", QStringLiteral("Resolve Conflict..."), {},
                   &BookCommands::resolveConflict);
    auto* line = new QAction(list);
    line->setSeparator(true);
    list->addAction(line);
    undo_ = add("UndoInBook", QStringLiteral("Undo"), QKeySequence::Undo, &BookCommands::undo);
    // Undo works wherever the focus is in the book, but for the search field, where Ctrl+Z
    // undoes the typing.
    undo_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // With this shortcut context the key counts for a widget that carries the action and for its
    // children, so the window has to carry it as well as the list.
    list->window()->addAction(undo_);

    // The category list's own commands: a folder from anywhere added as a category, or taken
    // out of the book again (its files stay as they are).
    QTreeWidget* cats = parts_.categories;
    cats->setContextMenuPolicy(Qt::ActionsContextMenu);
    // From here on, add names this action and hides the member function, so further commands for
    // the recipe list belong above this line.
    auto* add = new QAction(QStringLiteral("Add Folder..."), cats);
    add->setObjectName(QStringLiteral("AddFolder"));
    connect(add, &QAction::triggered, this, &BookCommands::addFolder);
    cats->addAction(add);
    removeFolder_ = new QAction(QStringLiteral("Remove from Book"), cats);
    removeFolder_->setObjectName(QStringLiteral("RemoveFolder"));
    connect(removeFolder_, &QAction::triggered, this, &BookCommands::removeFolder);
    cats->addAction(removeFolder_);
    add->setVisible(files_.places() != nullptr);
    connect(cats, &QTreeWidget::currentItemChanged, this, &BookCommands::updateActions);

    // A model reset clears the selection without a selectionChanged signal, so it needs a
    // connection of its own.
    connect(parts_.model, &QAbstractItemModel::modelReset, this, &BookCommands::updateActions);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BookCommands::updateActions);
    // The current row can move while the selection stays as it is, and Resolve Conflict depends on
    // the current row.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &BookCommands::updateActions);
    updateActions();
}

QString BookCommands::mimeType()
{
    return ResultsModel::mimeType();
}

// Makes a command of the recipe list. Its key works only while the list itself has the focus, so
// Delete or Return typed in another field does not reach the recipes.
QAction* BookCommands::add(const char* name, const QString& text, const QKeySequence& key,
                           void (BookCommands::*handler)())
{
    auto* action = new QAction(text, parts_.recipes);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, handler);
    parts_.recipes->addAction(action);
    return action;
}

void BookCommands::updateActions()
{
    const bool any = !chosen().isEmpty();
    for (QAction* a : onChosen_)
        a->setEnabled(any);
    undo_->setEnabled(files_.canUndo());
    resolve_->setEnabled(
        !parts_.conflicts->copiesOf(parts_.model->idAt(parts_.recipes->currentIndex().row()))
             .empty());
    const QTreeWidgetItem* row = parts_.categories->currentItem();
    const QByteArray folder = row ? row->data(0, folderRole_).toByteArray() : QByteArray();
    // Only a folder kept by its full path can be taken out: "/srv/soups" passes, while "Soups", a
    // folder under the program directory, and the lone "/" do not.
    removeFolder_->setEnabled(files_.places() && folder.size() > 1 && folder.startsWith('/'));
    removeFolder_->setVisible(files_.places() != nullptr);
}

// Each finished command ends here, because it may have changed what can be undone and which
// recipes are listed.
void BookCommands::tell(const QString& what)
{
    parts_.status->showMessage(what);
    updateActions();
}

// Paths of the selected recipes, or of the current row when nothing is selected; empty when there
// is neither. The selection comes in no fixed order, so it is sorted by row: clicks on rows 5, 2
// and 3 give 2, 3, 5. Rows without a recipe are left out.
QStringList BookCommands::chosen() const
{
    QModelIndexList rows = parts_.recipes->selectionModel()->selectedRows(0);
    if (rows.isEmpty() && parts_.recipes->currentIndex().isValid())
        rows << parts_.recipes->currentIndex();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows) {
        if (const Recipe* r = parts_.model->recipeAt(row.row()))
            paths << parts_.model->bookIndex().pathOf(*r);
    }
    return paths;
}

void BookCommands::openChosen()
{
    for (const QString& path : chosen())
        open_(path);
}

// The folder a category row stands for, or an empty string when recipes can't be moved there. With
// "/opt/book" as program directory, "Soups" gives "/opt/book/Soups" and "/srv/soups" stays as it
// is. A row without folder data counts only if it is the topmost, which stands for the program
// directory itself. The test for "/" has to come before the one for a leading slash.
QString BookCommands::folderOfRow(const QTreeWidgetItem* row) const
{
    if (!row)
        return {};
    const QVariant folder = row->data(0, folderRole_);
    if (folder.isValid()) {
        const QByteArray name = folder.toByteArray();
        if (name == "/")
            return {}; // the recipes kept anywhere are no folder to move to
        if (name.startsWith('/'))
            return QFile::decodeName(name);
        return programDir_ + QLatin1Char('/') + QFile::decodeName(name);
    }
    return row == parts_.categories->topLevelItem(0) ? programDir_ : QString();
}

void BookCommands::moveToCategory()
{
    const QStringList paths = chosen();
    if (paths.isEmpty())
        return;
    // names and rows grow together, so the number chosen from names is also the index into rows.
    QStringList names;
    QList<const QTreeWidgetItem*> rows;
    for (int i = 0; i < parts_.categories->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = parts_.categories->topLevelItem(i);
        if (!folderOfRow(row).isEmpty()) {
            names << row->text(0);
            rows << row;
        }
    }
    const std::optional<int> choice = files_.dialogs().choose(
        QStringLiteral("Move to Category"),
        paths.size() == 1 ? QStringLiteral("Move the recipe to:")
                          : QStringLiteral("Move the %1 recipes to:").arg(paths.size()),
        names, 0);
    if (!choice || *choice < 0 || *choice >= rows.size())
        return;
    tell(files_.move(paths, folderOfRow(rows[*choice]), names[*choice]));
}

void BookCommands::rename()
{
    // Takes one file only, and the current row goes before the selection. Without either, value(0)
    // gives an empty path and nothing is asked.
    const Recipe* r = parts_.model->recipeAt(parts_.recipes->currentIndex().row());
    const QString path = r ? parts_.model->bookIndex().pathOf(*r) : chosen().value(0);
    if (path.isEmpty())
        return;
    const auto answer = files_.dialogs().inputWithTick(
        QStringLiteral("Rename"), QStringLiteral("New name of the recipe's file:"),
        QFileInfo(path).fileName(), QStringLiteral("also the recipe's name"), false);
    if (!answer)
        return;
    tell(files_.rename(path, answer->text, answer->ticked));
}

void BookCommands::duplicate()
{
    tell(files_.duplicate(chosen()));
}

void BookCommands::moveToTrash()
{
    tell(files_.trash(chosen()));
}

void BookCommands::showInFileManager()
{
    // Each folder is opened once, however many of the chosen recipes lie in it.
    QStringList folders;
    for (const QString& path : chosen()) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    QStringList shown;
    for (const QString& folder : folders) {
        // False when the desktop has no program to hand the folder to.
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            shown << folder;
        else
            files_.dialogs().error(
                QStringLiteral("%1 could not be shown: the desktop has no program that shows "
                               "folders.")
                    .arg(folder));
    }
    if (shown.isEmpty())
        return;
    tell(shown.size() == 1
             ? QStringLiteral("Showed %1 in the file manager.").arg(shown.first())
             : QStringLiteral("Showed %1 folders in the file manager.").arg(shown.size()));
}

void BookCommands::exportChosen()
{
    emit exportWanted(chosen());
}

void BookCommands::shopChosen()
{
    emit shoppingWanted(chosen());
}

// The recipe's file and its oldest conflict copy side by side; the one the user keeps stays
// under the file's name, the other goes to the trash.
void BookCommands::resolveConflict()
{
    const int id = parts_.model->idAt(parts_.recipes->currentIndex().row());
    const std::vector<int> copies = parts_.conflicts->copiesOf(id);
    if (copies.empty())
        return;
    const Index& index = parts_.model->bookIndex();
    const QString original = index.pathOf(index.recipe(id));
    const QString copy = index.pathOf(index.recipe(copies.front()));
    // open() returns at once and the answer comes later, so the two paths are captured by value
    // and the answer does not depend on the rows or ids of that time.
    auto* dialog = new conflicts::ConflictDialog(original, copy, parts_.recipes->window());
    connect(dialog, &conflicts::ConflictDialog::keep, this, [this, original, copy](bool keepCopy) {
        tell(files_.keepOne(original, copy, keepCopy));
    });
    dialog->open();
}

void BookCommands::undo()
{
    tell(files_.undo());
}

void BookCommands::addFolder()
{
    collection::Places* places = files_.places();
    if (!places)
        return;
    const std::optional<QString> folder =
        files_.dialogs().chooseFolder(QStringLiteral("Add Folder"), QDir::homePath());
    if (!folder)
        return;
    // False means the folder was in the book before, so the book is unchanged and only the message
    // differs.
    if (places->addFolder(*folder))
        tell(QStringLiteral("Added %1 to the book.").arg(*folder));
    else
        tell(QStringLiteral("%1 is in the book already.").arg(*folder));
}

void BookCommands::removeFolder()
{
    const QTreeWidgetItem* row = parts_.categories->currentItem();
    collection::Places* places = files_.places();
    if (!row || !places)
        return;
    // A copy of the name, as the row may be gone once the folder has been removed.
    const QByteArray folder = row->data(0, folderRole_).toByteArray();
    if (folder.size() <= 1 || !folder.startsWith('/'))
        return;
    places->removeFolder(QFile::decodeName(folder));
    tell(QStringLiteral("Took %1 out of the book; its files are where they were.")
             .arg(QFile::decodeName(folder)));
}

// Moves the dragged recipes, given as UTF-8 paths with a line feed between them. A null row gives
// an empty folder, so the first test also guards the use of row at the end.
void BookCommands::drop(const QMimeData* data, const QTreeWidgetItem* row)
{
    const QString folder = folderOfRow(row);
    if (folder.isEmpty() || !data->hasFormat(mimeType()))
        return;
    const QStringList paths =
        QString::fromUtf8(data->data(mimeType())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    tell(files_.move(paths, folder, row->text(0)));
}

// Takes over drags above the category list. Handled events return true, which keeps the tree's own
// drag handling from running on them.
bool BookCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parts_.categories->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        const QTreeWidgetItem* row = parts_.categories->itemAt(e->position().toPoint());
        // Entering is accepted over any spot, since a widget that refuses the enter event gets no
        // move events; each move then decides by the row under the pointer.
        if (e->mimeData()->hasFormat(mimeType()) &&
            (event->type() == QEvent::DragEnter || !folderOfRow(row).isEmpty())) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QTreeWidgetItem* row = parts_.categories->itemAt(e->position().toPoint());
        // Tested again, because the drop is judged by the row under it and not by the last move.
        if (!e->mimeData()->hasFormat(mimeType()) || folderOfRow(row).isEmpty()) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::MoveAction);
        e->accept();
        drop(e->mimeData(), row);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace book
