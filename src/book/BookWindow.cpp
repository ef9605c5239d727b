#include "book/BookWindow.h"

#include "book/BookCommands.h"
#include "book/ListFocus.h"
#include "book/LiveIndex.h"
#include "book/ResultsModel.h"
#include "category/CategoryOrder.h"
#include "collection/Collection.h"
#include "collection/Places.h"
#include "platform/Heap.h"
#include "platform/StatusMessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QProgressBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace book {
namespace {

const int kFolderRole = Qt::UserRole + 1; // the folder's file name; none for "All recipes"

} // namespace

BookWindow::BookWindow(const QString& programDir, std::function<void(const QString&)> open,
                       collection::Collection& files, QWidget* parent)
    // A window of its own that stays above the main window (a dialog's type makes it the main
    // window's transient), with the buttons of an ordinary window.
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      open_(std::move(open))
{
    setObjectName(QStringLiteral("RecipeBook"));
    setWindowTitle(QStringLiteral("Recipe Book"));
    resize(720, 440);

    auto* layout = new QVBoxLayout(this);
    SearchField = new QLineEdit(this);
    SearchField->setObjectName(QStringLiteral("SearchField"));
    SearchField->setAccessibleName(QStringLiteral("Search"));
    SearchField->setClearButtonEnabled(true);
    // The button that clears the field, which Qt leaves without a name for a screen reader.
    for (QToolButton* clear : SearchField->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Clear"));
    layout->addWidget(SearchField);

    auto* split = new QSplitter(Qt::Horizontal, this);
    Categories = new QTreeWidget(split);
    Categories->setObjectName(QStringLiteral("Categories"));
    Categories->setAccessibleName(QStringLiteral("Categories"));
    Categories->setHeaderLabels({QStringLiteral("Category"), QStringLiteral("Recipes")});
    Categories->setRootIsDecorated(false);
    Categories->setColumnWidth(0, 130);
    Categories->setColumnWidth(1, 50);
    // A table, not a tree: a tree view lays out every row anew whenever the list is made anew,
    // which at a million recipes is most of a keystroke; a table of rows of one height does not.
    Recipes = new QTableView(split);
    Recipes->setObjectName(QStringLiteral("Recipes"));
    Recipes->setAccessibleName(QStringLiteral("Recipes"));
    Recipes->setSelectionMode(QAbstractItemView::SingleSelection);
    Recipes->setSelectionBehavior(QAbstractItemView::SelectRows);
    Recipes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Recipes->setTabKeyNavigation(false); // Tab goes on to the next control, as from any list
    Recipes->setShowGrid(false);
    Recipes->setWordWrap(false);
    Recipes->verticalHeader()->hide();
    Recipes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Recipes->verticalHeader()->setMinimumSectionSize(1);
    Recipes->verticalHeader()->setDefaultSectionSize(
        std::max(Recipes->fontMetrics().height(),
                 Recipes->style()->pixelMetric(QStyle::PM_SmallIconSize)) +
        4);
    Recipes->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Recipes->horizontalHeader()->setHighlightSections(false);
    Recipes->horizontalHeader()->setStretchLastSection(true);
    showFocus(Categories);
    showFocus(Recipes);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 520});
    layout->addWidget(split, 1);

    Notice = new QLabel(this);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setWordWrap(true);
    Notice->hide();
    layout->addWidget(Notice);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    layout->addWidget(Progress);

    // What the list's commands did.
    StatusLine = new QStatusBar(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setSizeGripEnabled(false);
    layout->addWidget(StatusLine);
    platform::tellMessagesToScreenReaders(*StatusLine);
    ConflictCount = new QLabel(StatusLine);
    ConflictCount->setObjectName(QStringLiteral("ConflictCount"));
    StatusLine->addPermanentWidget(ConflictCount);
    ConflictCount->hide();

    // The book's threads read and index the whole collection and free it all when it closes.
    platform::heap::boundForThreads();
    live_ = std::make_unique<LiveIndex>(programDir);
    model_ = new ResultsModel(live_->index(), this);
    model_->setConflicts(&conflicts_);
    Recipes->setModel(model_);
    Recipes->horizontalHeader()->resizeSection(0, 280);
    Recipes->horizontalHeader()->resizeSection(1, 130);
    commands_ = new BookCommands({Recipes, Categories, model_, StatusLine, &conflicts_},
                                 kFolderRole, programDir, files, open_);
    connect(commands_, &BookCommands::exportWanted, this, &BookWindow::exportWanted);
    connect(commands_, &BookCommands::shoppingWanted, this, &BookWindow::shoppingWanted);
    if (collection::Places* places = files.places()) {
        const auto cover = [this, places] {
            QList<QByteArray> folders;
            for (const QString& f : places->folders())
                folders << QFile::encodeName(f);
            // A file kept anywhere that lies in an added folder is listed there already.
            QList<QByteArray> files;
            for (const QString& f : places->files()) {
                const QByteArray path = QFile::encodeName(f);
                if (!folders.contains(path.left(path.lastIndexOf('/'))))
                    files << path;
            }
            live_->setPlaces(folders, files);
        };
        connect(places, &collection::Places::changed, this, cover);
        cover();
    }

    fillCategories();
    Categories->setCurrentItem(Categories->topLevelItem(0));
    SearchField->installEventFilter(this);
    Recipes->installEventFilter(this);
    connect(SearchField, &QLineEdit::textChanged, this, &BookWindow::refresh);
    connect(Categories, &QTreeWidget::currentItemChanged, this, &BookWindow::refresh);
    connect(Recipes, &QTableView::doubleClicked, this, &BookWindow::openCurrent);
    connect(live_.get(), &LiveIndex::changed, this, [this] {
        // While a large book loads, the list is made anew only now and then, so that the
        // loading is not spent on showing it: at most a tenth of the time goes to the list.
        if (live_->loading() && sinceRefresh_.isValid() &&
            sinceRefresh_.nsecsElapsed() < 10 * refreshCost_) {
            behind_ = true;
            showProgress();
            return;
        }
        remake();
    });
    connect(live_.get(), &LiveIndex::upToDate, this, [this] {
        if (behind_)
            remake();
        showProgress();
        emit loaded();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    showProgress();
    showNotice();
}

BookWindow::~BookWindow()
{
    // The list lets go of the index before the index goes, and the memory the book took goes
    // back to the system once the window's own widgets have gone too: blocks they hold would
    // keep pages of freed room from going back.
    Recipes->setModel(nullptr);
    delete model_;
    live_.reset();
    platform::heap::giveBackSoon();
}

bool BookWindow::event(QEvent* event)
{
    // Folders that are not followed are looked at again whenever the user comes back.
    if (event->type() == QEvent::WindowActivate) {
        live_->recheck();
        live_->recheckElsewhere(); // those files are never watched
    }
    return QWidget::event(event);
}

void BookWindow::showNotice()
{
    QStringList lines;
    if (const int n = live_->unfollowed()) {
        const QString why = live_->unfollowedWhy();
        lines << QStringLiteral("Changes in %1 cannot be followed as they happen%2; the book "
                                "looks at %3 again when this window is activated, and every "
                                "%4 seconds.")
                     .arg(n == 1 ? QStringLiteral("1 folder") : QStringLiteral("%1 folders").arg(n),
                          why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why),
                          n == 1 ? QStringLiteral("it") : QStringLiteral("them"))
                     .arg(LiveIndex::kRecheckMs / 1000);
    }
    if (const int n = live_->leftOut()) {
        lines << (n == 1 ? QStringLiteral("1 recipe is left out: the name of its file or "
                                          "category is not UTF-8.")
                         : QStringLiteral("%1 recipes are left out: the names of their files or "
                                          "categories are not UTF-8.")
                               .arg(n));
    }
    Notice->setText(lines.join(QLatin1Char('\n')));
    Notice->setVisible(!lines.isEmpty());
}

void BookWindow::showConflicts()
{
    const int n = conflicts_.count();
    ConflictCount->setText(n == 1 ? QStringLiteral("1 conflict")
                                  : QStringLiteral("%1 conflicts").arg(n));
    ConflictCount->setVisible(n > 0);
}

bool BookWindow::loading() const
{
    return live_->loading();
}

void BookWindow::showInFront()
{
    // Placed before it shows: a window manager then puts its frame, title bar included, where it
    // is asked to (moved once shown, before the frame is known, the window itself would go
    // there and the title bar above it, over the main window's menus).
    if (!isVisible())
        placeBelowMenus();
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    SearchField->setFocus();
}

// The book opens at the left of the main window's work area, below its menu bar and toolbar,
// so the menus stay in reach (the help viewer takes the right).
void BookWindow::placeBelowMenus()
{
    auto* main = qobject_cast<QMainWindow*>(parentWidget());
    if (!main || !main->centralWidget())
        return;
    // The work area, below the toolbar when it shows.
    QWidget* area = main->centralWidget()->findChild<QMdiArea*>();
    move((area ? area : main->centralWidget())->mapToGlobal(QPoint(0, 0)));
}

void BookWindow::showProgress()
{
    const bool busy = live_->loading();
    Progress->setVisible(busy);
    if (busy) {
        Progress->setRange(0, std::max(1, live_->total()));
        Progress->setValue(live_->done());
    }
}

BookWindow::Chosen BookWindow::chosenFolder() const
{
    const QTreeWidgetItem* item = Categories->currentItem();
    if (!item || !item->data(0, kFolderRole).isValid())
        return {Chosen::Kind::All};
    const std::optional<int> f = live_->index().folderOf(item->data(0, kFolderRole).toByteArray());
    return f ? Chosen{Chosen::Kind::Folder, *f} : Chosen{Chosen::Kind::Gone};
}

void BookWindow::fillCategories()
{
    const Index& index = live_->index();
    const QTreeWidgetItem* current = Categories->currentItem();
    const QVariant chosen = current ? current->data(0, kFolderRole) : QVariant();

    std::vector<int> folders;
    std::vector<QString> names;
    std::vector<int> places; // folders added from elsewhere, then the recipes kept anywhere
    for (int f = 1; f < index.folderCount(); ++f) {
        if (index.folderAlive(f) && index.folder(f).fileName.startsWith('/')) {
            if (index.folder(f).fileName != LiveIndex::kElsewhere || index.folder(f).recipes > 0)
                places.push_back(f);
        } else if (index.folderAlive(f)) {
            folders.push_back(f);
            names.push_back(index.folder(f).name);
        }
    }
    const std::vector<int> order = category::CategoryOrder().order(names);

    const QSignalBlocker block(Categories);
    Categories->clear();
    // Each count is of the rows the list shows: a conflict copy stands in its file's row.
    const auto shown = [this](const Index::Folder& folder) {
        return folder.listable
                   ? QString::number(folder.recipes - conflicts_.copiesIn(folder.fileName))
                   : QString();
    };
    auto* all =
        new QTreeWidgetItem(Categories, {QStringLiteral("All recipes"),
                                         QString::number(index.size() - conflicts_.count())});
    QTreeWidgetItem* again = all;
    for (int i : order) {
        const Index::Folder& folder = index.folder(folders[size_t(i)]);
        auto* row = new QTreeWidgetItem(Categories, {folder.name, shown(folder)});
        row->setData(0, kFolderRole, folder.fileName);
        if (chosen.isValid() && chosen.toByteArray() == folder.fileName)
            again = row;
    }
    std::stable_partition(places.begin(), places.end(),
                          [&](int f) { return index.folder(f).fileName != LiveIndex::kElsewhere; });
    for (int f : places) {
        const Index::Folder& folder = index.folder(f);
        auto* row = new QTreeWidgetItem(Categories, {folder.name, shown(folder)});
        row->setData(0, kFolderRole, folder.fileName);
        if (folder.fileName != LiveIndex::kElsewhere)
            row->setToolTip(0, QFile::decodeName(folder.fileName));
        if (chosen.isValid() && chosen.toByteArray() == folder.fileName)
            again = row;
    }
    if (chosen.isValid() && again == all)
        again = nullptr; // the chosen category went away: back to every recipe
    Categories->setCurrentItem(again ? again : all);
}

void BookWindow::remake()
{
    QElapsedTimer cost;
    cost.start();
    conflicts_.rebuild(live_->index());
    showConflicts();
    fillCategories();
    refresh();
    refreshCost_ = cost.nsecsElapsed();
    sinceRefresh_.start();
    behind_ = false;
    showProgress();
    showNotice();
}

void BookWindow::refresh()
{
    const Recipe* current = model_->recipeAt(Recipes->currentIndex().row());
    const QString keep = current ? live_->index().pathOf(*current) : QString();
    const Chosen chosen = chosenFolder();
    std::vector<int> ids;
    if (chosen.kind != Chosen::Kind::Gone) {
        const std::optional<int> folder =
            chosen.kind == Chosen::Kind::Folder ? std::optional(chosen.folder) : std::nullopt;
        // A conflict copy is found in its file's row.
        ids = conflicts_.fold(live_->index().search(parseQuery(SearchField->text()), folder));
    }
    model_->setResults(std::move(ids));
    // The recipe that was chosen stays chosen; else the best match is.
    int row = keep.isEmpty() || SearchField->hasFocus() ? -1 : model_->rowOf(keep);
    if (row < 0 && model_->rowCount() > 0)
        row = 0;
    if (row >= 0)
        Recipes->setCurrentIndex(model_->index(row, 0));
}

void BookWindow::openCurrent()
{
    commands_->openChosen();
}

bool BookWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == SearchField && key == Qt::Key_Down) {
        Recipes->setFocus();
        if (!Recipes->currentIndex().isValid() && model_->rowCount() > 0)
            Recipes->setCurrentIndex(model_->index(0, 0));
        return true;
    }
    if (watched == Recipes && key == Qt::Key_Up && Recipes->currentIndex().row() <= 0) {
        SearchField->setFocus();
        return true;
    }
    if ((watched == SearchField || watched == Recipes) && enter) {
        openCurrent();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace book
