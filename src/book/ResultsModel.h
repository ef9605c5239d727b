#pragma once
// The book's list of matching recipes: name, category and date, one row per recipe.

#include <QAbstractTableModel>
#include <vector>

namespace book {

class ConflictTable;
class Index;
struct Recipe;

class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultsModel(const Index& index, QObject* parent = nullptr);

    void setResults(std::vector<int> ids);
    // The pairs of recipes and conflict copies: a recipe with copies shows a mark and the word
    // "conflict" in its row.
    void setConflicts(const ConflictTable* conflicts) { conflicts_ = conflicts; }
    // The recipe of a row, or none (out of range, or removed since the list was made).
    const Recipe* recipeAt(int row) const;
    const Index& bookIndex() const { return index_; }
    // The id of the recipe of a row, or -1.
    int idAt(int row) const;
    // The row of the recipe at `path`, or -1.
    int rowOf(const QString& path) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows dragged out of the list carry their files' paths, one a line, under mimeType(), and
    // as file addresses for other programs.
    static QString mimeType();
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    const Index& index_;
    const ConflictTable* conflicts_ = nullptr;
    std::vector<int> ids_;
};

} // namespace book
