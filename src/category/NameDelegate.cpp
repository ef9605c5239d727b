/*
 * Keeps the text of an accepted edit back from the model. setModelData() stores it, and
 * finishEdit() sends it once the editor has closed.
 */
#include "category/NameDelegate.h"

#include <QLineEdit>

namespace category {

QWidget* NameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (index.column() != 0)
        return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        editor->setAccessibleName(QStringLiteral("Category name"));
    return editor;
}

void NameDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        pending_ = Pending{QPersistentModelIndex(index), line->text()};
}

void NameDelegate::finishEdit()
{
    if (!pending_)
        return;
    // Copied and cleared before the signal, so an edit accepted while edited() is being handled is
    // not wiped out.
    const Pending p = *pending_;
    pending_.reset();
    if (p.index.isValid())
        emit edited(p.index, p.text);
}

} // namespace category
