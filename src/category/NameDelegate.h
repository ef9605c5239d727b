#pragma once
// The in-place editor of the category list's names. An accepted edit (Enter, or the editor
// losing the focus) is not written into the row: the typed text is kept until the editor has
// closed and is then handed on through edited(), where the window decides whether the row takes
// it. An edit cancelled with Escape hands on nothing. Only the name column can be edited.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <optional>

namespace category {

class NameDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // Hands on the accepted edit, if any. Connect closeEditor to this after the view has
    // connected its own handler (QAbstractItemView::setItemDelegate), so the editor is gone by
    // the time edited() is emitted and a box shown from there cannot end another edit.
    void finishEdit();

signals:
    void edited(const QPersistentModelIndex& index, const QString& text);

private:
    struct Pending
    {
        QPersistentModelIndex index;
        QString text;
    };
    mutable std::optional<Pending> pending_;
};

} // namespace category
