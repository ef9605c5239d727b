/*
 * Lists the program directory's subdirectories as rows and creates, renames and removes them on
 * disk. The list is filled at each show that the program itself makes, and again after a folder is
 * created; a rename or removal changes just the row concerned. Each row carries the folder's raw
 * file name beside its text, and pathOf() turns such names into disk paths. A typed name comes
 * from the delegate after its editor has closed, and reaches the row once the folder itself has
 * been renamed.
 */
#include "category/newcate.h"

#include "category/CategoryFs.h"
#include "category/CategoryIcon.h"
#include "category/NameDelegate.h"
#include "platform/DialogRules.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/TextGrowth.h"

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Holds the folder's name as raw bytes; encoding the shown text again could give other bytes when
// the locale could not decode the name.
const int kFileNameRole = Qt::UserRole + 1;

const char* const kCreateError =
    "An error occurred while trying to create the directory for the new category!  There may "
    "already be a directory named New Category.";
const char* const kRenameError = "An error occurred and the category can not be renamed.";
const char* const kRemoveError =
    "An error occurred and the category can not be removed, it may not be empty.";
const char* const kNothingSelected =
    "There is no category selected, please select a category before trying again.";
const char* const kNewCategory = "New Category";

// As laid out for the default font: each column's width, and the client area below the menu bar.
const int kColumnWidth = 125;
const QSize kClientSize(265, 157);

} // namespace

Tcategory::Tcategory(platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), ImageList1(category::folderPicture())
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Layout1->setMenuBar(MainMenu1);

    platform::hints::setHint(NewCategory2, QStringLiteral("Create a new category to store your "
                                                          "recipes in"));
    platform::hints::setHint(Close2, QStringLiteral("Close the category edit box"));
    platform::hints::setWindowShowsHints(this, true);
    platform::applyDialogRules(*this, platform::DialogRule::CentredOnScreen);

    // Headings do not react to clicks, as the rows follow order_ and not the tree's own sorting.
    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    ListView1->setAccessibleName(QStringLiteral("Categories"));
    // The columns and the client area grow with the user's font, as their headings do.
    const double growth = platform::textGrowth(*this);
    ListView1->setColumnWidth(0, platform::grown(kColumnWidth, growth));
    ListView1->setColumnWidth(1, platform::grown(kColumnWidth, growth));
    // The selection stays as visible while the list has no focus as while it has.
    QPalette palette = ListView1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ListView1->setPalette(palette);

    // The view is the delegate's parent and deletes it, since setItemDelegate() does not take
    // ownership.
    delegate_ = new category::NameDelegate(ListView1);
    ListView1->setItemDelegate(delegate_);
    // After the view's own handler: the editor is gone when the edit is handed on.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, delegate_,
            &category::NameDelegate::finishEdit);
    connect(delegate_, &category::NameDelegate::edited, this,
            [this](const QPersistentModelIndex& index, const QString& text) {
                // The row may have gone in the meantime: an index that is no longer valid has row
                // -1, for which topLevelItem() gives null.
                QTreeWidgetItem* item = ListView1->topLevelItem(index.row());
                if (!item)
                    return;
                QString typed = text;
                ListView1Edited(item, typed);
            });
    ListView1->installEventFilter(this);

    for (QAction* item : {NewCategory1, NewCategory2})
        connect(item, &QAction::triggered, this, &Tcategory::NewCategory1Click);
    for (QAction* item : {DeleteCategory1, DeleteCategory2})
        connect(item, &QAction::triggered, this, &Tcategory::DeleteCategory1Click);
    for (QAction* item : {Close1, Close2})
        connect(item, &QAction::triggered, this, &Tcategory::Close1Click);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // The client area below the menu bar.
    setFixedSize(platform::grown(kClientSize.width(), growth),
                 platform::grown(kClientSize.height(), growth) + MainMenu1->sizeHint().height());
    FormCreate();
}

Tcategory::~Tcategory()
{
    // QDialog's destructor hides the window, and the focus leaving a name editor still open
    // would hand its edit on to ListView1Edited of a window already half destroyed: an edit
    // open when the window goes away is dropped.
    disconnect(delegate_, nullptr, this, nullptr);
}

void Tcategory::FormCreate()
{
    platform::help::setContext(this, platform::help::Context::Category, platform::helpFile());
}

void Tcategory::FormShow()
{
    FillCategoryList();
}

// Spontaneous show events come from the window system, as when a minimised window is restored; the
// list is not read again then, which leaves the selection as it was.
void Tcategory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

QByteArray Tcategory::pathOf(const QByteArray& fileName) const
{
    return QFile::encodeName(platform::programDir()) + '/' + fileName;
}

void Tcategory::FillCategoryList()
{
    // Off, so that the tree leaves the rows where order_ and placeInOrder() put them.
    ListView1->setSortingEnabled(false);
    ListView1->clear();
    platform::runCommand(dialogs_, [this] {
        platform::enterProgramDir();
        std::vector<category::Category> found =
            category::listCategories(QFile::encodeName(platform::programDir()));

        std::vector<QString> names;
        names.reserve(found.size());
        for (const category::Category& c : found)
            names.push_back(c.name);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(qsizetype(found.size()));
        // order() yields positions in names, which match those in found, so the categories
        // themselves need not be moved.
        for (int i : order_.order(names)) {
            const category::Category& c = found[size_t(i)];
            auto* row = new QTreeWidgetItem;
            row->setText(0, c.name);
            row->setData(0, kFileNameRole, c.fileName);
            row->setIcon(0, ImageList1);
            // A folder that could not be listed has -1 and gets an empty cell, unlike an empty
            // folder, which shows 0.
            if (c.count >= 0)
                row->setText(1, QString::number(c.count));
            // Tree items are not editable by default, and editItem() would open no editor without
            // this flag.
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            rows.append(row);
        }
        ListView1->addTopLevelItems(rows);
    });
}

void Tcategory::NewCategory1Click()
{
    if (category::makeDirectory(pathOf(QFile::encodeName(QLatin1String(kNewCategory)))) != 0) {
        dialogs_.error(QLatin1String(kCreateError));
        return;
    }
    // Reading everything again gives the new folder a row with its file name, count and place in
    // the order. It deletes the old rows, so no item pointer may be kept across this call.
    FillCategoryList();
    const QList<QTreeWidgetItem*> named = ListView1->findItems(
        QLatin1String(kNewCategory), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (named.isEmpty())
        return;
    QTreeWidgetItem* item = named.constFirst();
    ListView1->setCurrentItem(item, 0);
    ListView1->scrollToItem(item);
    ListView1->setFocus();
    ListView1->editItem(item, 0);
}

void Tcategory::ListView1Edited(QTreeWidgetItem* Item, QString& S)
{
    const QString current = Item->text(0);
    if (S == current)
        return; // nothing to rename
    const QByteArray from = pathOf(Item->data(0, kFileNameRole).toByteArray());
    const QByteArray newName = QFile::encodeName(S);
    // The name is checked first, so one with a slash never reaches the disk. The row changes only
    // after the rename has succeeded, and so keeps naming the folder that exists.
    if (!category::acceptableName(S) || category::renameNoReplace(from, pathOf(newName)) != 0) {
        S = current;
        dialogs_.error(QLatin1String(kRenameError));
        return;
    }
    Item->setText(0, S);
    // Later renames and removals start from these bytes.
    Item->setData(0, kFileNameRole, newName);
    placeInOrder(Item);
}

// Takes the row out, then searches the others, which are still in order, by halves for the first
// that does not sort before it. Placing "Desserts" among "Bread", "Cakes", "Soups": mid 1 raises
// low to 2, mid 2 lowers high to 2, and the row goes in at 2.
void Tcategory::placeInOrder(QTreeWidgetItem* item)
{
    const int from = ListView1->indexOfTopLevelItem(item);
    if (from < 0)
        return;
    ListView1->takeTopLevelItem(from);
    int low = 0;
    int high = ListView1->topLevelItemCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (order_.less(ListView1->topLevelItem(mid)->text(0), item->text(0)))
            low = mid + 1;
        else
            high = mid;
    }
    ListView1->insertTopLevelItem(low, item);
    ListView1->setCurrentItem(item, 0);
    ListView1->scrollToItem(item);
}

// Removes the first selected category. The folder goes first and the row after it, so a folder
// that still holds something, which rmdir refuses, keeps its row. The Delete key asks for a
// message when nothing is selected; the menu commands do not.
void Tcategory::deleteSelected(bool tellWhenNothingSelected)
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        if (tellWhenNothingSelected)
            dialogs_.information(QLatin1String(kNothingSelected));
        return;
    }
    QTreeWidgetItem* item = selected.constFirst();
    if (category::removeDirectory(pathOf(item->data(0, kFileNameRole).toByteArray())) != 0) {
        dialogs_.error(QLatin1String(kRemoveError));
        return;
    }
    // Deleting an item also takes its row out of the tree.
    delete item;
}

void Tcategory::DeleteCategory1Click()
{
    deleteSelected(false);
}

void Tcategory::ListView1KeyUp(QKeyEvent* Key)
{
    if (Key->key() == Qt::Key_Insert)
        NewCategory1Click();
    else if (Key->key() == Qt::Key_Delete)
        deleteSelected(true);
}

bool Tcategory::eventFilter(QObject* watched, QEvent* event)
{
    // Keys released in the list itself; the name editor keeps its own.
    if (watched == ListView1 && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key held down can send repeated releases; skipping them makes one press create or
        // delete one folder at most.
        if (!key->isAutoRepeat())
            ListView1KeyUp(key);
    }
    return QDialog::eventFilter(watched, event);
}

void Tcategory::Close1Click()
{
    close();
}
