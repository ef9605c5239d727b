/*
 * Shows a list of recipe ids as a table, looking each recipe up in the index whenever a cell is
 * asked for. Only ids are held, so a recipe removed from the index leaves its row in place but
 * blank until setResults() brings a new list. data(), idAt() and mimeData() go through recipeAt(),
 * which gives none for such a row.
 */
#include "book/ResultsModel.h"

#include "book/ConflictTable.h"
#include "book/Index.h"

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

namespace book {

ResultsModel::ResultsModel(const Index& index, QObject* parent)
    : QAbstractTableModel(parent), index_(index)
{}

void ResultsModel::setResults(std::vector<int> ids)
{
    // The reset makes views drop their indexes and selection, which would otherwise point at rows
    // of the old list.
    beginResetModel();
    ids_ = std::move(ids);
    endResetModel();
}

const Recipe* ResultsModel::recipeAt(int row) const
{
    if (row < 0 || size_t(row) >= ids_.size() || !index_.has(ids_[size_t(row)]))
        return nullptr;
    return &index_.recipe(ids_[size_t(row)]);
}

int ResultsModel::idAt(int row) const
{
    return recipeAt(row) ? ids_[size_t(row)] : -1;
}

int ResultsModel::rowOf(const QString& path) const
{
    // The full path is made only for a recipe whose file name it ends with.
    const QByteArray file = QFile::encodeName(path);
    for (size_t row = 0; row < ids_.size(); ++row) {
        if (!index_.has(ids_[row]))
            continue;
        const Recipe& r = index_.recipe(ids_[row]);
        // The ending alone would also take cake.txt for /a/cheesecake.txt, so the full path
        // decides.
        if (file.endsWith(r.fileName) && index_.fileOf(r) == file)
            return int(row);
    }
    return -1;
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(ids_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    // The warning mark belongs to the first column. Roles not served here are turned away before
    // any recipe is looked up.
    const bool mark = role == Qt::DecorationRole && index.column() == 0;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && !mark)
        return {};
    const Recipe* r = recipeAt(index.row());
    if (!r)
        return {};
    const bool conflict = conflicts_ && !conflicts_->copiesOf(idAt(index.row())).empty();
    if (mark)
        return conflict ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)
                        : QVariant();
    if (role == Qt::ToolTipRole)
        return index_.pathOf(*r);
    switch (index.column()) {
    case 0:
        return conflict ? QStringLiteral("%1 (conflict)").arg(r->name) : r->name;
    case 1:
        if (r->folder.startsWith('/')) {
            // A folder from elsewhere, or the recipes kept anywhere: the name the list shows.
            const std::optional<int> f = index_.folderOf(r->folder);
            // The cell stays blank when the index has no such folder.
            return f ? index_.folder(*f).name : QString();
        }
        return QFile::decodeName(r->folder);
    case 2:
        return r->date;
    }
    return {};
}

QString ResultsModel::mimeType()
{
    return QStringLiteral("application/x-marjolet-recipe-paths");
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList ResultsModel::mimeTypes() const
{
    return {mimeType(), QStringLiteral("text/uri-list")};
}

QMimeData* ResultsModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList paths;
    QList<QUrl> urls;
    for (const QModelIndex& i : indexes) {
        const Recipe* r = recipeAt(i.row());
        const QString path = r ? index_.pathOf(*r) : QString();
        // A view may pass one index for each cell, so a row with three selected cells would come
        // three times; its path is taken once. Rows whose recipe is gone are passed over.
        if (!r || paths.contains(path))
            continue;
        paths << path;
        urls << QUrl::fromLocalFile(path);
    }
    auto* data = new QMimeData;
    data->setData(mimeType(), paths.join(QLatin1Char('\n')).toUtf8());
    data->setUrls(urls);
    return data;
}

Qt::DropActions ResultsModel::supportedDragActions() const
{
    // Without this the base class would offer its drop actions, which are a copy by default.
    return Qt::MoveAction;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Name");
    case 1:
        return QStringLiteral("Category");
    case 2:
        return QStringLiteral("Date");
    }
    return {};
}

} // namespace book
