#pragma once
// The recipes of the book that are conflict copies of a file beside them (conflicts/
// ConflictNames.h), paired with the recipe of that file. In the list a copy stands in its
// file's row, which shows the conflict; a copy whose file is not in the book is a recipe of its
// own.

#include <QByteArray>
#include <QHash>
#include <vector>

namespace book {

class Index;

class ConflictTable
{
public:
    // Pairs the recipes of the index anew.
    void rebuild(const Index& index);

    // How many copies are paired with a recipe of their file.
    int count() const { return int(originalOf_.size()); }
    // How many of them lie in the folder of that name (empty for the program directory): the
    // recipes of a folder less these are the rows the list shows for it.
    int copiesIn(const QByteArray& folder) const { return copiesIn_.value(folder); }
    // The copies of the recipe `id`, oldest first by the time in their names; none when it has
    // none.
    std::vector<int> copiesOf(int id) const;
    // The ids with each paired copy in the place of its file's recipe, each recipe once, in
    // the order they first come.
    std::vector<int> fold(const std::vector<int>& ids) const;

private:
    QHash<int, std::vector<int>> copies_; // by the id of the file's recipe
    QHash<int, int> originalOf_;          // by the id of the copy
    QHash<QByteArray, int> copiesIn_;     // by the folder's name
};

} // namespace book
