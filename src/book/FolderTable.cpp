/*
 * A folder's number is its position in two parallel vectors that only grow: removal clears a flag,
 * and lookup tries the folder found last before scanning the live ones.
 */
#include "book/FolderTable.h"

namespace book {

FolderTable::FolderTable()
{
    folders_.push_back({});
    alive_.push_back(true);
}

std::optional<int> FolderTable::find(const QByteArray& fileName) const
{
    if (alive(last_) && folder(last_).fileName == fileName)
        return last_;
    for (int f = 0; f < count(); ++f) {
        if (alive(f) && folder(f).fileName == fileName) {
            last_ = f;
            return f;
        }
    }
    return std::nullopt;
}

int FolderTable::add(const QByteArray& fileName, const QString& name)
{
    // A removed folder is not found here, so covering it again gives it a new number.
    if (const std::optional<int> f = find(fileName))
        return *f;
    folders_.push_back({fileName, name, true, 0});
    alive_.push_back(true);
    return count() - 1;
}

void FolderTable::remove(int f)
{
    if (f > 0)
        alive_[size_t(f)] = false;
}

} // namespace book
