/*
 * Lets the user gather recipe files, pick a format and export them all into one file, with the
 * work done by a job that reports back through signals. exportChosen() starts the reading, read()
 * then asks for the target and starts the writing, and written() tells the result. Each of these
 * paths finishes in end(), which announces the outcome and closes the dialog if closing was asked
 * for meanwhile. setBusy() locks the controls while the job runs and must follow the job's start,
 * because the buttons depend on the job's own state.
 */
#include "interchange/ExportDialog.h"

#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/ProgramDir.h"
#include "platform/WholeFile.h"
#include "recipe/SaveName.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace interchange {

ExportDialog::ExportDialog(platform::Dialogs& dialogs, std::function<PdfLook()> look,
                           QString programDir, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), look_(std::move(look)),
      programDir_(std::move(programDir)), job_(this)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(exportTitle);
    platform::help::setContext(this, platform::help::Context::Interchange, platform::helpFile());
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Recipes to export:"), this);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Recipes"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    label->setBuddy(list_);
    // A list takes no name from its label's buddy: a screen reader is told it here.
    list_->setAccessibleName(QStringLiteral("Recipes to export"));
    layout->addWidget(list_);

    auto* row = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("&Add Recipes..."), this);
    add_->setObjectName(QStringLiteral("AddRecipes"));
    remove_ = new QPushButton(QStringLiteral("Re&move"), this);
    remove_->setObjectName(QStringLiteral("RemoveRecipes"));
    row->addWidget(add_);
    row->addWidget(remove_);
    row->addStretch();
    layout->addLayout(row);

    auto* form = new QFormLayout;
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("Format"));
    // The enum value is stored with each entry, so setFormat() and format() work by value and do
    // not depend on the order of the list.
    for (ExportFormat f : exportFormats())
        format_->addItem(formatInfo(f).name, int(f));
    form->addRow(QStringLiteral("&Format:"), format_);
    layout->addLayout(form);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    layout->addWidget(progress_);

    auto* buttons = new QDialogButtonBox(this);
    export_ = buttons->addButton(QStringLiteral("E&xport..."), QDialogButtonBox::AcceptRole);
    export_->setObjectName(QStringLiteral("ExportButton"));
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);

    connect(add_, &QPushButton::clicked, this, &ExportDialog::chooseFiles);
    connect(remove_, &QPushButton::clicked, this, &ExportDialog::removeChosen);
    connect(list_, &QListWidget::itemSelectionChanged, this, &ExportDialog::updateButtons);
    // The export button asks for a file first; the dialog closes only once it is written.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { exportChosen(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
    connect(&job_, &ExportJob::progress, this, [this](int done, int total) {
        progress_->setRange(0, total);
        progress_->setValue(done);
    });
    connect(&job_, &ExportJob::readDone, this, &ExportDialog::read);
    connect(&job_, &ExportJob::writeDone, this, &ExportDialog::written);
    resize(480, 360);
    // Comes last because it touches widgets made above. It hides the progress bar and leaves
    // Export disabled while the list is empty.
    setBusy(false);
}

QStringList ExportDialog::recipes() const
{
    QStringList out;
    // The visible text is just the file name; the full path is kept in the item's data.
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void ExportDialog::addRecipes(const QStringList& paths)
{
    // The local list grows along with the widget, so a path given twice in one call is added once
    // too. Paths are compared as absolute text: two routes to one file through a symbolic link
    // count as different.
    QStringList listed = recipes();
    for (const QString& path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (listed.contains(absolute))
            continue;
        listed << absolute;
        auto* item = new QListWidgetItem(QFileInfo(absolute).fileName(), list_);
        item->setData(Qt::UserRole, absolute);
        item->setToolTip(absolute);
    }
    updateButtons();
}

void ExportDialog::setFormat(ExportFormat format)
{
    format_->setCurrentIndex(format_->findData(int(format)));
}

ExportFormat ExportDialog::format() const
{
    return ExportFormat(format_->currentData().toInt());
}

void ExportDialog::chooseFiles()
{
    QFileDialog dialog(this, QStringLiteral("Add Recipes"), programDir_);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    if (dialog.exec() == QDialog::Accepted)
        addRecipes(dialog.selectedFiles());
}

void ExportDialog::removeChosen()
{
    // Deleting an item also takes it out of the list widget, so no separate removal is needed.
    qDeleteAll(list_->selectedItems());
    updateButtons();
}

void ExportDialog::updateButtons()
{
    const bool busy = job_.busy();
    remove_->setEnabled(!busy && !list_->selectedItems().isEmpty());
    export_->setEnabled(!busy && list_->count() > 0);
}

void ExportDialog::setBusy(bool busy)
{
    list_->setEnabled(!busy);
    add_->setEnabled(!busy);
    format_->setEnabled(!busy);
    progress_->setVisible(busy);
    if (busy) {
        // A range of 0 to 0 shows a bar without a percentage until the job's first progress signal
        // sets a real total.
        progress_->setRange(0, 0);
        progress_->setValue(0);
    }
    updateButtons();
}

void ExportDialog::exportChosen()
{
    const QStringList paths = recipes();
    if (job_.busy() || paths.isEmpty())
        return;
    // The format is fixed now, because read() unlocks the controls before the target file is asked
    // for, and the filter, extension and writing must all agree.
    chosen_ = format();
    job_.read(paths, programDir_);
    // Called after the job has started: updateButtons() asks job_.busy(), and the other order
    // could leave Export enabled.
    setBusy(true);
}

void ExportDialog::read(const LoadedRecipes& loaded, bool cancelled)
{
    setBusy(false);
    if (cancelled)
        return end(false); // before a file was chosen: nothing to tell
    // Some unreadable files do not stop the export as long as one recipe was read; their problems
    // are kept for the final message.
    if (loaded.recipes.isEmpty()) {
        dialogs_.error(QStringLiteral("No recipe could be read:\n") +
                       loaded.problems.join(QLatin1Char('\n')));
        return end(false);
    }
    const FormatInfo info = formatInfo(chosen_);
    // A single recipe proposes its own name, several propose "Recipes". The dot is added below, so
    // an extension of "abc" gives "Recipes.abc".
    const QString proposal = loaded.recipes.size() == 1
                                 ? recipe::proposedName(loaded.recipes.first().fields.name)
                                 : QStringLiteral("Recipes");
    const auto path =
        dialogs_.saveFile({exportTitle, info.filter, info.extension, QDir::currentPath(),
                           proposal + QLatin1Char('.') + info.extension});
    if (!path)
        return end(false);
    problems_ = loaded.problems;
    // The look is asked for at this point, after the user has chosen a file, so it is the one in
    // force when the writing starts.
    job_.write(*path, chosen_, loaded.recipes, look_());
    setBusy(true);
}

void ExportDialog::written(const ExportOutcome& outcome)
{
    setBusy(false);
    // Failure is tested before cancellation, so an outcome carrying both is reported as an error.
    if (!outcome.failure.isEmpty()) {
        dialogs_.error(platform::couldNotWriteText(outcome.path, outcome.failure));
        return end(false);
    }
    if (outcome.cancelled) {
        dialogs_.information(QStringLiteral("The export was cancelled: nothing was written to %1.")
                                 .arg(outcome.path));
        return end(false);
    }
    QString summary =
        outcome.exported == 1
            ? QStringLiteral("1 recipe exported to %1.").arg(outcome.path)
            : QStringLiteral("%1 recipes exported to %2.").arg(outcome.exported).arg(outcome.path);
    if (!problems_.isEmpty())
        summary += QStringLiteral("\n\nNot exported:\n") + problems_.join(QLatin1Char('\n'));
    dialogs_.information(summary);
    // The dialog is accepted before end() sends exportEnded, so listeners find it already closed.
    // If a cancel came too late to stop the writing, the export still counts as done.
    accept();
    end(true);
}

void ExportDialog::end(bool written)
{
    // Calls the base class directly, as the override would ask the job again. After an export that
    // wrote nothing, the dialog closes only if the user had asked for it; otherwise it stays open
    // for another try.
    if (closeWhenDone_ && !written)
        QDialog::reject();
    closeWhenDone_ = false;
    emit exportEnded(written);
}

void ExportDialog::reject()
{
    // While the job runs, closing is only noted and the job asked to stop; its readDone or
    // writeDone signal later leads to end(), which does the closing. Escape and the window's close
    // button come through here as well, so the dialog does not close under a running job.
    if (job_.busy()) {
        closeWhenDone_ = true;
        job_.cancel();
        return;
    }
    QDialog::reject();
}

void exportRecipes(const QStringList& paths, platform::Dialogs& dialogs,
                   std::function<PdfLook()> look, const QString& programDir, QWidget* parent)
{
    ExportDialog dialog(dialogs, std::move(look), programDir, parent);
    dialog.addRecipes(paths);
    // Blocks until the dialog closes, so the local dialog and the references it holds stay valid
    // throughout.
    dialog.exec();
}

} // namespace interchange
