#include "interchange/ExportDialog.h"

#include "platform/Dialogs.h"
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
#include <QPushButton>
#include <QVBoxLayout>

namespace interchange {

ExportDialog::ExportDialog(platform::Dialogs& dialogs, std::function<PdfLook()> look,
                           QString programDir, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), look_(std::move(look)), programDir_(std::move(programDir))
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(exportTitle);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Recipes to export:"), this);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Recipes"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    label->setBuddy(list_);
    layout->addWidget(list_);

    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add Recipes..."), this);
    add->setObjectName(QStringLiteral("AddRecipes"));
    remove_ = new QPushButton(QStringLiteral("Re&move"), this);
    remove_->setObjectName(QStringLiteral("RemoveRecipes"));
    row->addWidget(add);
    row->addWidget(remove_);
    row->addStretch();
    layout->addLayout(row);

    auto* form = new QFormLayout;
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("Format"));
    for (ExportFormat f : exportFormats())
        format_->addItem(formatInfo(f).name, int(f));
    form->addRow(QStringLiteral("&Format:"), format_);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    export_ = buttons->addButton(QStringLiteral("E&xport..."), QDialogButtonBox::AcceptRole);
    export_->setObjectName(QStringLiteral("ExportButton"));
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(add, &QPushButton::clicked, this, &ExportDialog::chooseFiles);
    connect(remove_, &QPushButton::clicked, this, &ExportDialog::removeChosen);
    connect(list_, &QListWidget::itemSelectionChanged, this, &ExportDialog::updateButtons);
    // The export button asks for a file first; the dialog closes only once it is written.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { exportChosen(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(480, 360);
    updateButtons();
}

QStringList ExportDialog::recipes() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void ExportDialog::addRecipes(const QStringList& paths)
{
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
    qDeleteAll(list_->selectedItems());
    updateButtons();
}

void ExportDialog::updateButtons()
{
    remove_->setEnabled(!list_->selectedItems().isEmpty());
    export_->setEnabled(list_->count() > 0);
}

bool ExportDialog::exportChosen()
{
    const QStringList paths = recipes();
    if (paths.isEmpty())
        return false;
    const ExportFormat chosen = format();
    const FormatInfo info = formatInfo(chosen);
    LoadedRecipes loaded = loadRecipes(paths, programDir_);
    if (loaded.recipes.isEmpty()) {
        dialogs_.error(QStringLiteral("No recipe could be read:\n") +
                       loaded.problems.join(QLatin1Char('\n')));
        return false;
    }
    const QString proposal = loaded.recipes.size() == 1
                                 ? recipe::proposedName(loaded.recipes.first().fields.name)
                                 : QStringLiteral("Recipes");
    const auto path =
        dialogs_.saveFile({exportTitle, info.filter, info.extension, QDir::currentPath(),
                           proposal + QLatin1Char('.') + info.extension});
    if (!path)
        return false;
    if (const auto failure = writeExport(*path, chosen, loaded.recipes, look_())) {
        dialogs_.error(platform::couldNotWriteText(*path, *failure));
        return false;
    }
    QString summary =
        loaded.recipes.size() == 1
            ? QStringLiteral("1 recipe exported to %1.").arg(*path)
            : QStringLiteral("%1 recipes exported to %2.").arg(loaded.recipes.size()).arg(*path);
    if (!loaded.problems.isEmpty())
        summary += QStringLiteral("\n\nNot exported:\n") + loaded.problems.join(QLatin1Char('\n'));
    dialogs_.information(summary);
    accept();
    return true;
}

void exportRecipes(const QStringList& paths, platform::Dialogs& dialogs,
                   std::function<PdfLook()> look, const QString& programDir, QWidget* parent)
{
    ExportDialog dialog(dialogs, std::move(look), programDir, parent);
    dialog.addRecipes(paths);
    dialog.exec();
}

} // namespace interchange
