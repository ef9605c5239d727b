/*
 * Lets the user open left-over recipes again, throw them away or leave them. The list and
 * leftOvers_ are filled in the same order and shrink together, so a row number from chosen() is
 * good for both. recover() and discard() first deal with the records and then hand the rows that
 * are done to drop(), which removes them and accepts the dialog once none is left. When the dialog
 * finishes, it waits for the keeper's writes and only then releases the folder.
 */
#include "recovery/RecoverWindow.h"

#include "platform/Dialogs.h"
#include "platform/IoError.h"
#include "recovery/Keeper.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace recovery {
namespace {

const QString kTitle = QStringLiteral("Recover Unsaved Recipes");
const QString kDiscardQuestion = QStringLiteral(
    "The unsaved changes of the chosen recipes will be lost for good. Discard them?");

} // namespace

RecoverWindow::RecoverWindow(Keeper& keeper, QList<LeftOver> leftOvers, platform::Dialogs& dialogs,
                             QWidget* parent)
    : QDialog(parent), keeper_(keeper), leftOvers_(std::move(leftOvers)), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("RecoverWindow"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QStringLiteral("&These recipes had unsaved changes when Marjolet last ended:"), this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("LeftOvers"));
    list_->setAccessibleName(QStringLiteral("Unsaved recipes"));
    // The label's Alt+T moves the focus to the list, which has no shortcut of its own.
    label->setBuddy(list_);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels(
        {QStringLiteral("Recipe"), QStringLiteral("File"), QStringLiteral("Last typed")});
    // Row i must stay leftOvers_[i]: sorting the list alone would make Recover and Discard act on
    // the wrong record.
    for (const LeftOver& l : std::as_const(leftOvers_)) {
        const Record& r = l.record;
        auto* item = new QTreeWidgetItem(
            list_, {r.fields.name.isEmpty() ? QStringLiteral("(no name)") : r.fields.name,
                    r.path.isEmpty() ? QStringLiteral("(no file)") : r.path, typedText(r.typedAt)});
        // Everything starts out chosen, so pressing Enter at once recovers all. The item is
        // already in the list here, which setSelected needs to have an effect.
        item->setSelected(true);
    }
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(label);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    recover_ = buttons->addButton(QStringLiteral("&Recover"), QDialogButtonBox::AcceptRole);
    recover_->setObjectName(QStringLiteral("RecoverButton"));
    discard_ = buttons->addButton(QStringLiteral("&Discard"), QDialogButtonBox::DestructiveRole);
    discard_->setObjectName(QStringLiteral("DiscardButton"));
    QPushButton* later = buttons->addButton(QStringLiteral("&Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("LaterButton"));
    recover_->setDefault(true);
    layout->addWidget(buttons);
    connect(recover_, &QPushButton::clicked, this, &RecoverWindow::recover);
    connect(discard_, &QPushButton::clicked, this, &RecoverWindow::discard);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing chosen, nothing to do.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool any = !list_->selectedItems().isEmpty();
        recover_->setEnabled(any);
        discard_->setEnabled(any);
    });
    // Both accept() and reject() end in this signal, so it also runs after Later.
    connect(this, &QDialog::finished, this, [this] {
        // The files recovered go once their windows' own are written.
        keeper_.waitForWrites();
        keeper_.folder().release();
    });
    resize(640, sizeHint().height());
}

// Seconds are cut off, not rounded: 59 seconds past a minute still shows that minute.
QString RecoverWindow::typedText(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QList<int> RecoverWindow::chosen() const
{
    QList<int> rows;
    for (QTreeWidgetItem* item : list_->selectedItems())
        rows << list_->indexOfTopLevelItem(item);
    // selectedItems() promises no order, while drop() relies on rising row numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RecoverWindow::drop(const QList<int>& rows)
{
    // Goes from the last row to the first, so that a removal does not shift the rows still to
    // come: for rows 0 and 2, row 2 goes first and 0 still means the same record.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        delete list_->takeTopLevelItem(*it);
        leftOvers_.removeAt(*it);
    }
    if (leftOvers_.isEmpty())
        accept();
}

void RecoverWindow::recover()
{
    QList<int> done;
    for (int row : chosen()) {
        // Ten windows open: that box was shown, and the rest stay in the list.
        if (!keeper_.reopen(leftOvers_[row]))
            break;
        // Noted only after reopen() succeeds: if rows 0, 1 and 2 are chosen and 2 fails, 0 and 1
        // are dropped and the third record becomes row 0.
        done << row;
    }
    drop(done);
}

void RecoverWindow::discard()
{
    const QList<int> rows = chosen();
    if (rows.isEmpty() ||
        dialogs_.message(platform::BoxKind::Confirm, kDiscardQuestion,
                         platform::Buttons::YesNoDefaultNo) != platform::Answer::Yes)
        return;
    QList<int> done;
    platform::runCommand(dialogs_, [&] {
        for (int row : rows) {
            keeper_.folder().discard(leftOvers_[row]);
            // Added after the folder's discard returns, so a row whose discard did not complete is
            // not dropped from the list.
            done << row;
        }
    });
    drop(done);
}

} // namespace recovery
