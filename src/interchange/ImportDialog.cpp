/*
 * Lets the user gather recipes from files or a web address, check the ones wanted and have them
 * written to a place. Readings add to found_, and each row of the list holds its index there;
 * importChecked follows these indexes to pass the checked recipes to job_. A web address goes
 * through fetch_ first, whose page is then handed to job_, so both kinds of reading end in
 * readEnded. Problems collect in problems_ until they are shown, either there or in the summary
 * that written gives. setBusy locks the controls around each piece of work.
 */
#include "interchange/ImportDialog.h"

#include "category/CategoryFs.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/ProgramDir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace interchange {
namespace {

const QString kTitle = QStringLiteral("Import Recipes");
const QString kFilesTitle = QStringLiteral("Import Recipes From");
// One description, a bar, then its patterns, and so on in pairs; a new extension has to go into
// both the description and the patterns.
const QString kFilesFilter =
    QStringLiteral("Recipe files (*.mmf;*.mm;*.mxp;*.json;*.html;*.htm;*.grmt;*.kreml;*.txt)|"
                   "*.mmf;*.mm;*.mxp;*.json;*.html;*.htm;*.grmt;*.kreml;*.txt|All files (*.*)|*.*");
const QString kBadCategory =
    QStringLiteral("A category's name may not be empty, \".\" or \"..\", and may not hold \"/\" "
                   "or a control character.");
const QString kNoneChecked = QStringLiteral("No recipe is checked.");

// The data a place entry carries: the category's name, or one of these.
const QString kProgramDirEntry = QStringLiteral("\x01program");
// These begin with a control character, which a category's name may not hold, so no category can
// be taken for one of them. The escape takes in every hex digit that follows: "n" ends it, but a
// word beginning with a to f would be swallowed in part.
const QString kNewEntry = QStringLiteral("\x01new");
const QString kOwnEntry = QStringLiteral("\x01own");

// One recipe from two files gives "1 recipe found in 2 files."
QString countText(qsizetype recipes, qsizetype files)
{
    return QStringLiteral("%1 found in %2.")
        .arg(recipes == 1 ? QStringLiteral("1 recipe") : QStringLiteral("%1 recipes").arg(recipes),
             files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files));
}

} // namespace

// Only for show: chosenPlace goes by the entry's data, so this text can change freely.
QString ImportDialog::programDirText()
{
    return QStringLiteral("The program directory");
}
QString ImportDialog::newCategoryText()
{
    return QStringLiteral("A new category:");
}
QString ImportDialog::ownCategoriesText()
{
    return QStringLiteral("By the file's own categories");
}

// The widgets come first, then fillPlaces and setBusy, which use them, and the connections last,
// so that filling the box does not yet call updateButtons.
ImportDialog::ImportDialog(platform::Dialogs& dialogs, QString programDir, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), programDir_(std::move(programDir)), job_(this),
      fetch_(this)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(kTitle);
    platform::help::setContext(this, platform::help::Context::Interchange, platform::helpFile());
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    FilesButton = new QPushButton(QStringLiteral("&Files..."), this);
    FilesButton->setObjectName(QStringLiteral("FilesButton"));
    top->addWidget(FilesButton);
    StatusLabel = new QLabel(QStringLiteral("Choose the files to import recipes from."), this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    top->addWidget(StatusLabel, 1);
    layout->addLayout(top);

    auto* web = new QHBoxLayout;
    AddressEdit = new QLineEdit(this);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    AddressEdit->setPlaceholderText(QStringLiteral("https://"));
    auto* addressLabel = new QLabel(QStringLiteral("&Web address:"), this);
    addressLabel->setBuddy(AddressEdit);
    ReadAddressButton = new QPushButton(QStringLiteral("&Read"), this);
    ReadAddressButton->setObjectName(QStringLiteral("ReadAddressButton"));
    // Return in the address field already calls readAddress; as an auto-default button, Read could
    // be pressed by the same key.
    ReadAddressButton->setAutoDefault(false);
    web->addWidget(addressLabel);
    web->addWidget(AddressEdit, 1);
    web->addWidget(ReadAddressButton);
    layout->addLayout(web);

    RecipeList = new QTreeWidget(this);
    RecipeList->setObjectName(QStringLiteral("RecipeList"));
    RecipeList->setAccessibleName(QStringLiteral("Recipes to import"));
    RecipeList->setHeaderLabels(
        {QStringLiteral("Recipe"), QStringLiteral("File"), QStringLiteral("Not taken over")});
    RecipeList->setRootIsDecorated(false);
    // Spares the view from measuring every row, which tells in a long list.
    RecipeList->setUniformRowHeights(true);
    RecipeList->header()->setStretchLastSection(true);
    layout->addWidget(RecipeList, 1);

    auto* place = new QFormLayout;
    auto* placeRow = new QHBoxLayout;
    PlaceBox = new QComboBox(this);
    PlaceBox->setObjectName(QStringLiteral("PlaceBox"));
    NewCategoryEdit = new QLineEdit(this);
    NewCategoryEdit->setObjectName(QStringLiteral("NewCategoryEdit"));
    NewCategoryEdit->setAccessibleName(QStringLiteral("Name of the new category"));
    placeRow->addWidget(PlaceBox, 1);
    placeRow->addWidget(NewCategoryEdit, 1);
    auto* placeLabel = new QLabel(QStringLiteral("&Put them in:"), this);
    placeLabel->setBuddy(PlaceBox);
    place->addRow(placeLabel, placeRow);
    layout->addLayout(place);

    auto* bottom = new QHBoxLayout;
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    ImportButton = new QPushButton(QStringLiteral("&Import"), this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    bottom->addWidget(Progress, 1);
    bottom->addWidget(CancelButton);
    bottom->addStretch();
    bottom->addWidget(ImportButton);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);
    ImportButton->setAutoDefault(false);
    CloseButton->setAutoDefault(false);
    resize(640, 420);

    fillPlaces();
    setBusy(false);

    connect(FilesButton, &QPushButton::clicked, this, &ImportDialog::chooseFiles);
    connect(ImportButton, &QPushButton::clicked, this, &ImportDialog::importChecked);
    connect(CloseButton, &QPushButton::clicked, this, &ImportDialog::reject);
    // Cancel goes to both job_ and fetch_, because a reading from the web moves from one to the
    // other and the button does not know which is at work.
    connect(CancelButton, &QPushButton::clicked, &job_, &ImportJob::cancel);
    connect(CancelButton, &QPushButton::clicked, &fetch_, &ImportFetch::cancel);
    connect(ReadAddressButton, &QPushButton::clicked, this, &ImportDialog::readAddress);
    connect(AddressEdit, &QLineEdit::returnPressed, this, &ImportDialog::readAddress);
    // The dialog stays locked from the fetch through the parsing; readDone ends both.
    connect(&fetch_, &ImportFetch::fetched, this,
            [this](const QByteArray& page, const QUrl& at) { job_.readPage(page, at.toString()); });
    // A failed fetch never reaches job_, so no readDone will come; readEnded is called here to
    // unlock the dialog and show the reason.
    connect(&fetch_, &ImportFetch::failed, this, [this](const QString& why) {
        problems_ << why;
        readEnded();
    });
    connect(PlaceBox, &QComboBox::currentIndexChanged, this, &ImportDialog::updateButtons);
    connect(RecipeList, &QTreeWidget::itemChanged, this, &ImportDialog::updateButtons);
    connect(&job_, &ImportJob::found, this, &ImportDialog::add);
    connect(&job_, &ImportJob::problem, this, [this](const QString& p) { problems_ << p; });
    connect(&job_, &ImportJob::readDone, this, &ImportDialog::readEnded);
    // The first report replaces the range 0 to 0, with which the bar only shows that something is
    // going on.
    connect(&job_, &ImportJob::progress, this, [this](int done, int total) {
        Progress->setRange(0, total);
        Progress->setValue(done);
    });
    connect(&job_, &ImportJob::writeDone, this, &ImportDialog::written);
}

// Each entry carries its meaning as data: a category its own name, the other three their marks.
void ImportDialog::fillPlaces()
{
    PlaceBox->clear();
    PlaceBox->addItem(programDirText(), kProgramDirEntry);
    try {
        for (const category::Category& c : category::listCategories(QFile::encodeName(programDir_)))
            PlaceBox->addItem(c.name, c.name);
    } catch (...) {
        // No categories listed: the other places still serve.
    }
    PlaceBox->addItem(newCategoryText(), kNewEntry);
    PlaceBox->addItem(ownCategoriesText(), kOwnEntry);
}

void ImportDialog::chooseFiles()
{
    const QStringList paths =
        dialogs_.openFiles({kFilesTitle, kFilesFilter, QString(), QDir::currentPath(), QString()});
    if (!paths.isEmpty())
        readFiles(paths);
}

void ImportDialog::readAddress()
{
    // Return in the field gets here as well as the button, so the state is checked and not left to
    // the disabled button.
    if (job_.busy() || fetch_.busy())
        return;
    QString why;
    const auto url = ImportFetch::addressOf(AddressEdit->text(), &why);
    if (!url) {
        dialogs_.error(why);
        return;
    }
    StatusLabel->setText(QStringLiteral("Fetching..."));
    // Remembered so that readEnded can tell whether this reading added anything.
    foundBefore_ = found_.size();
    setBusy(true);
    Progress->setRange(0, 0);
    fetch_.start(*url, fetchLimits_);
}

// While job_ is busy the paths only wait in pendingFiles_; readEnded calls this again with an
// empty list to read them.
void ImportDialog::readFiles(const QStringList& paths)
{
    if (job_.busy()) {
        pendingFiles_ << paths;
        return;
    }
    StatusLabel->setText(QStringLiteral("Reading..."));
    foundBefore_ = found_.size();
    pendingFiles_ << paths;
    // Copied and cleared before the job starts, so paths that arrive during this reading make up
    // the next one and none is read twice.
    const QStringList now = pendingFiles_;
    pendingFiles_.clear();
    setBusy(true);
    Progress->setRange(0, 0);
    job_.read(now);
}

// Called for each batch as it is found, so the list fills while the reading goes on. Every recipe
// starts out checked.
void ImportDialog::add(const QList<FoundRecipe>& batch)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(batch.size());
    for (const FoundRecipe& f : batch) {
        auto* item = new QTreeWidgetItem(
            {f.recipe.fields.name, f.source, f.recipe.leftOut.join(QStringLiteral(", "))});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        // The index the recipe will have in found_, which is extended only after the loop. With 5
        // recipes there already, the third of the batch gets 5 + 2 = 7.
        item->setData(0, Qt::UserRole, int(found_.size() + items.size()));
        items << item;
    }
    found_ << batch;
    // Keeps the list's signals from calling updateButtons for the new rows; setBusy does that once
    // the reading has ended.
    const QSignalBlocker quiet(RecipeList);
    RecipeList->addTopLevelItems(items);
}

// The end of every reading, whether done, cancelled or failed in the fetch. The order counts: a
// wish to close goes before waiting files, and readingEnded is emitted only when neither is left.
void ImportDialog::readEnded()
{
    // A set, since many recipes can share a source. The count covers all readings so far, not just
    // the last.
    QSet<QString> files;
    for (const FoundRecipe& f : found_)
        files.insert(f.source);
    StatusLabel->setText(countText(found_.size(), files.size()));
    setBusy(false);
    if (closeWhenDone_) {
        QDialog::reject();
        return;
    }
    if (!pendingFiles_.isEmpty()) {
        // The queued paths are already in pendingFiles_. This needs job_ to be idle by now, or
        // they would just go on waiting.
        readFiles({});
        return;
    }
    // A reading that found nothing says why at once; other problems wait for the summary.
    if (!problems_.isEmpty() && found_.size() == foundBefore_) {
        dialogs_.error(problems_.join(QLatin1Char('\n')));
        // Shown once; without this the summary of a later import would repeat them.
        problems_.clear();
    }
    emit readingEnded();
}

// No value means the name typed for a new category was refused and the user has been told, so the
// caller just stops.
std::optional<ImportPlace> ImportDialog::chosenPlace()
{
    const QString entry = PlaceBox->currentData().toString();
    if (entry == kProgramDirEntry)
        return ImportPlace{ImportPlace::Kind::ProgramDir, {}};
    if (entry == kOwnEntry)
        return ImportPlace{ImportPlace::Kind::OwnCategories, {}};
    if (entry == kNewEntry) {
        const QString name = NewCategoryEdit->text();
        if (!category::acceptableName(name)) {
            dialogs_.error(kBadCategory);
            return std::nullopt;
        }
        return ImportPlace{ImportPlace::Kind::Category, name};
    }
    // What is left is a category from the list, whose data is its name.
    return ImportPlace{ImportPlace::Kind::Category, entry};
}

void ImportDialog::importChecked()
{
    QList<FoundRecipe> chosen;
    for (int i = 0; i < RecipeList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = RecipeList->topLevelItem(i);
        // Goes by the index stored in the row, not by the row's position, so the two need not
        // agree.
        if (item->checkState(0) == Qt::Checked)
            chosen << found_[item->data(0, Qt::UserRole).toInt()];
    }
    if (chosen.isEmpty()) {
        dialogs_.error(kNoneChecked);
        return;
    }
    // Settled before setBusy, so a refused name leaves the dialog ready for another try.
    const auto place = chosenPlace();
    if (!place)
        return;
    setBusy(true);
    Progress->setRange(0, int(chosen.size()));
    Progress->setValue(0);
    StatusLabel->setText(QStringLiteral("Importing..."));
    // Last, because the move empties chosen and its size was needed for the progress bar.
    job_.write(std::move(chosen), programDir_, *place);
}

// Closes the dialog whatever the outcome, so a close asked for during the import needs no check of
// closeWhenDone_ here.
void ImportDialog::written(const ImportOutcome& outcome)
{
    setBusy(false);
    // Takes in the problems of the readings that were not shown yet, so they come up together with
    // the outcome.
    const QString text = summaryText(outcome, problems_);
    if (outcome.failure.isEmpty())
        dialogs_.information(text);
    else
        dialogs_.error(text);
    accept();
}

// Escape and the window's close button come here too, as QDialog sends them to reject.
void ImportDialog::reject()
{
    // Closing while busy cancels; the dialog closes once the work has stopped.
    if (job_.busy() || fetch_.busy()) {
        // Set before the cancels, so that an end they bring about at once already finds it.
        closeWhenDone_ = true;
        job_.cancel();
        fetch_.cancel();
        return;
    }
    QDialog::reject();
}

void ImportDialog::setBusy(bool busy)
{
    FilesButton->setEnabled(!busy);
    AddressEdit->setEnabled(!busy);
    ReadAddressButton->setEnabled(!busy);
    RecipeList->setEnabled(!busy);
    PlaceBox->setEnabled(!busy);
    Progress->setVisible(busy);
    CancelButton->setVisible(busy);
    updateButtons();
    // Callers lock the dialog before they start the work, so updateButtons still sees nothing busy
    // and could leave Import enabled.
    if (busy)
        ImportButton->setEnabled(false);
}

// Also run when the place or a check mark changes. The name field opens only for a new category.
void ImportDialog::updateButtons()
{
    const bool busy = job_.busy() || fetch_.busy();
    NewCategoryEdit->setEnabled(!busy && PlaceBox->currentData().toString() == kNewEntry);
    // Asks only whether there are recipes at all; that one of them is checked is tested in
    // importChecked.
    ImportButton->setEnabled(!busy && !found_.isEmpty());
}

} // namespace interchange
