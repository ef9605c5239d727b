#include "book/ConflictTable.h"

#include "book/Index.h"
#include "conflicts/ConflictNames.h"

#include <QSet>
#include <algorithm>

namespace book {

void ConflictTable::rebuild(const Index& index)
{
    copies_.clear();
    originalOf_.clear();
    copiesIn_.clear();
    struct Copy
    {
        int id;
        int original;
        QDateTime when;
    };
    std::vector<Copy> found;
    for (int copy : index.mayBeConflicts()) {
        const Recipe& r = index.recipe(copy);
        const std::optional<conflicts::ConflictName> name = conflicts::conflictOf(r.fileName);
        if (!name)
            continue;
        const std::optional<int> original = index.idOf(r.folder, name->original);
        if (original && *original != copy)
            found.push_back({copy, *original, name->when});
    }
    // A copy of a copy is paired with the file at the end of the chain, so that every version
    // of the recipe shows in one row. Each link names a shorter file: the chain ends.
    QHash<int, int> direct;
    for (const Copy& c : found)
        direct.insert(c.id, c.original);
    for (Copy& c : found) {
        while (direct.contains(c.original))
            c.original = direct.value(c.original);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Copy& a, const Copy& b) { return a.when < b.when; });
    for (const Copy& c : found) {
        copies_[c.original].push_back(c.id);
        originalOf_.insert(c.id, c.original);
        ++copiesIn_[index.recipe(c.id).folder];
    }
}

std::vector<int> ConflictTable::copiesOf(int id) const
{
    return copies_.value(id);
}

std::vector<int> ConflictTable::fold(const std::vector<int>& ids) const
{
    if (originalOf_.isEmpty())
        return ids;
    std::vector<int> out;
    out.reserve(ids.size());
    // Only a recipe with copies can come twice: only those are remembered.
    QSet<int> placed;
    for (int id : ids) {
        const auto copy = originalOf_.constFind(id);
        const int row = copy == originalOf_.constEnd() ? id : *copy;
        if (copy != originalOf_.constEnd() || copies_.contains(row)) {
            if (placed.contains(row))
                continue;
            placed.insert(row);
        }
        out.push_back(row);
    }
    return out;
}

} // namespace book
