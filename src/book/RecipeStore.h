#pragma once
// The recipes the book has found, each under a number (its id) and the key of its file. An id
// stays the recipe's while it lives; once it is removed, its id is given again only after
// release(), when no list holds it any more.

#include "book/Query.h"

#include <QByteArray>
#include <QCollatorSortKey>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace book {

// How the book's tables know a file: its folder's name and its own, "/" between them.
inline QByteArray fileKey(const QByteArray& folder, const QByteArray& fileName)
{
    return folder + '/' + fileName;
}

// What tells whether a file changed since it was read: it is read again when any of these
// differs.
struct FileStamp
{
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// A name's place in name order. Moved without throwing, so that the batches carrying recipes
// move them as they grow: a copy of a key only shares its bytes.
class NameKey
{
public:
    NameKey() = default;
    explicit NameKey(const QCollatorSortKey& key) : key_(key) {}
    NameKey(const NameKey&) = default;
    NameKey& operator=(const NameKey&) = default;
    NameKey(NameKey&& other) noexcept : key_(other.key_) { other.key_.reset(); }
    NameKey& operator=(NameKey&& other) noexcept
    {
        key_ = other.key_;
        other.key_.reset();
        return *this;
    }

    explicit operator bool() const { return key_.has_value(); }
    const QCollatorSortKey& operator*() const { return *key_; }
    const QCollatorSortKey* operator->() const { return &*key_; }

private:
    std::optional<QCollatorSortKey> key_;
};

// A recipe file as it was read.
struct Recipe
{
    QByteArray folder;   // the category's folder name as the file system holds it; empty for
                         // the program directory itself
    QByteArray fileName; // within that folder (the book makes the full path when it is asked)
    QString name;
    QString date;
    FileStamp stamp;
    FoldedRecipe folded;
    NameKey key; // held in place: one block less for each recipe than behind a pointer
};

class RecipeStore
{
public:
    RecipeStore() = default;
    ~RecipeStore();
    RecipeStore(const RecipeStore&) = delete;
    RecipeStore& operator=(const RecipeStore&) = delete;

    // The id of the recipe of the file of that key, if there is one.
    std::optional<int> find(const QByteArray& key) const;
    // The date held once for every recipe that has it: dates repeat through a book.
    QString sharedDate(const QString& date);
    // Keeps a new recipe, found in folder `folder`; its id.
    int add(Recipe&& recipe, int folder, const QByteArray& key);
    // Takes what was read anew from the recipe's file.
    void replace(int id, Recipe&& recipe) { *recipes_[size_t(id)] = std::move(recipe); }
    // Forgets the recipe of the file of that key; its id, if there was one.
    std::optional<int> remove(const QByteArray& key);
    // The id of a removed recipe may be given again.
    void release(int id) { free_.push_back(id); }

    // Keeps ids 0 to keys.size() - 1 (the store must be empty) for the recipes saved under
    // them, of the files of those keys (no two the same), which claim() them back; no other
    // recipe is given one of them until unclaimed() frees them. The table of their keys is made
    // on `pool` meanwhile: a claim needs none of it.
    void reserve(std::vector<QByteArray> keys, QThreadPool& pool);
    // Keeps a recipe under the id it was saved under, if that id is still kept for it (no
    // recipe added since has the file's key); whether it was.
    bool claim(int id, Recipe&& recipe, int folder);
    // The same, taking the recipe made already (left in `recipe` when the id is not kept).
    bool claim(int id, std::unique_ptr<Recipe>& recipe, int folder);
    // The ids kept and not claimed, which may be given again from now on.
    std::vector<int> unclaimed();

    int size() const { return live_; }
    // Ids are below this.
    int ids() const { return int(recipes_.size()); }
    bool has(int id) const
    {
        return id >= 0 && size_t(id) < recipes_.size() && recipes_[size_t(id)] != nullptr;
    }
    const Recipe& recipe(int id) const { return *recipes_[size_t(id)]; }
    Recipe& recipe(int id) { return *recipes_[size_t(id)]; }
    int folderOf(int id) const { return folder_[size_t(id)]; }
    // Calls `visit` with each recipe of folder `f`, with its id (in no set order).
    void forEachOf(int f, const std::function<void(int, const Recipe&)>& visit) const;

private:
    void join(int id, int folder);
    // byKey_, with the keys reserve() keeps once they are in it.
    QHash<QByteArray, int>& keys() const;

    std::vector<std::unique_ptr<Recipe>> recipes_; // by id; null once removed
    std::vector<int> folder_;                      // by id
    std::vector<std::vector<int>> members_;        // by folder: the ids of its recipes
    std::vector<int> slot_;                        // by id: where members_ holds it
    std::vector<int> free_;
    std::vector<bool> reserved_;           // by id: kept for its saved recipe, not claimed yet
    std::vector<int> disowned_;            // kept ids whose file a recipe added since has
    std::vector<QByteArray> savedKeys_;    // by kept id: its file's key
    mutable QHash<QByteArray, int> byKey_; // through keys() only
    mutable QFuture<QHash<QByteArray, int>> savedByKey_; // the kept ids' keys, being made
    QSet<QString> dates_;
    int live_ = 0;
};

} // namespace book
