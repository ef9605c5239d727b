#pragma once
// What the recipe book knows: the folders it covers (the program directory and its
// categories), the recipes found in them with their folded text, kept in name order, and the
// search over them, which the engine answers. Used from the user-interface thread only; a
// search spreads its work over threads of its own and returns when done.

#include "book/Query.h"
#include "book/engine/Engine.h"

#include <QByteArray>
#include <QCollatorSortKey>
#include <QHash>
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

// A recipe file as it was read.
struct Recipe
{
    QByteArray folder;   // the category's folder name as the file system holds it; empty for
                         // the program directory itself
    QByteArray fileName; // within that folder
    QString path;        // full path, for opening
    QString name;
    QString date;
    FileStamp stamp;
    FoldedRecipe folded;
    // The name's place in name order. Behind a pointer: QCollatorSortKey may throw when moved,
    // which would make every vector of recipes copy them, folded text and all, as it grows.
    std::unique_ptr<const QCollatorSortKey> key;
};

class Index
{
public:
    Index();
    ~Index();

    struct Folder
    {
        QByteArray fileName; // empty for the program directory
        QString name;
        bool listable = true;
        int recipes = 0;
    };

    // The program directory is always there, as folder 0.
    int folderCount() const { return int(folders_.size()); }
    const Folder& folder(int f) const { return folders_[f]; }
    bool folderAlive(int f) const { return alive_[f]; }
    // The live folder of that name, if there is one.
    std::optional<int> folderOf(const QByteArray& fileName) const;
    int addFolder(const QByteArray& fileName, const QString& name);
    // Removes a category and every recipe found in it.
    void removeFolder(int f);
    void setListable(int f, bool listable) { folders_[f].listable = listable; }
    // Removes the recipes of a folder that `keep` does not keep; how many it removed.
    int keepOnly(int f, const std::function<bool(const Recipe&)>& keep);
    // Calls `visit` with each recipe of folder `f`.
    void forEachOf(int f, const std::function<void(const Recipe&)>& visit) const;

    // Adds a recipe, or replaces the one read before from the same file. The recipe's folder
    // must be live.
    void put(Recipe&& recipe);
    // The same, with the recipe's fileKey made already.
    void put(Recipe&& recipe, const QByteArray& key);
    // Forgets the recipe of that file, if one was found; whether one was.
    bool remove(const QByteArray& folder, const QByteArray& fileName);
    // Has the recipe of the file of that key hold its folded text in `now` (the same text, kept
    // elsewhere), if its text is still the one `was` kept.
    void moveText(const QByteArray& key, const std::shared_ptr<const void>& was,
                  const FoldedRecipe& now);

    int size() const { return live_; }
    const Recipe& recipe(int id) const { return *recipes_[id]; }
    // Whether `id` is still a recipe (a list may hold one that has just been removed).
    bool has(int id) const
    {
        return id >= 0 && size_t(id) < recipes_.size() && recipes_[size_t(id)] != nullptr;
    }

    // The recipes that match, of one folder or (none) of all: those whose name holds every term
    // first, then the others, each group in name order. An empty query matches every recipe.
    std::vector<int> search(const Query& query, std::optional<int> folder = std::nullopt);

private:
    void place(int id);
    void settle();
    // Runs work(0) to work(parts - 1) on the pool, and returns when all are done.
    void spread(size_t parts, const std::function<void(size_t)>& work);

    std::vector<Folder> folders_;
    mutable int lastFolder_ = 0; // the folder found last: recipes come folder by folder
    std::vector<bool> alive_;
    std::vector<std::unique_ptr<Recipe>> recipes_; // by id; null once removed
    std::vector<int> recipeFolder_;                // by id
    std::vector<int> freeIds_;
    QHash<QByteArray, int> byFile_;
    int live_ = 0;

    std::vector<int> order_;   // ids in name order, possibly with removed or moved ones
    std::vector<int> pending_; // ids not yet placed
    std::vector<bool> inOrder_;
    std::vector<bool> pendingFlag_;
    std::vector<int> removed_; // ids free once the order no longer holds them
    QThreadPool pool_;
    // What finds the recipes that match; it checks phrases in the texts the recipes hold.
    engine::Engine engine_{[this](int id) { return recipes_[size_t(id)]->folded.text; }};
};

} // namespace book
