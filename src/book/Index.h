#pragma once
// What the recipe book knows: the folders it covers (the program directory and its
// categories), the recipes found in them with their folded text, kept in name order, and the
// search over them, which the engine answers. Used from the user-interface thread only; a
// search spreads its work over threads of its own and returns when done.

#include "book/FolderTable.h"
#include "book/NameOrder.h"
#include "book/Query.h"
#include "book/RecipeStore.h"
#include "book/engine/Engine.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace book {

class Index
{
public:
    // `programDir` as the file system names it: the recipes' paths are made from it.
    explicit Index(const QByteArray& programDir = {});
    ~Index();

    using Folder = FolderTable::Folder;

    // The program directory is always there, as folder 0.
    int folderCount() const { return folders_.count(); }
    const Folder& folder(int f) const { return folders_.folder(f); }
    bool folderAlive(int f) const { return folders_.alive(f); }
    // The live folder of that name, if there is one.
    std::optional<int> folderOf(const QByteArray& fileName) const
    {
        return folders_.find(fileName);
    }
    int addFolder(const QByteArray& fileName, const QString& name)
    {
        return folders_.add(fileName, name);
    }
    // Removes a category and every recipe found in it.
    void removeFolder(int f);
    void setListable(int f, bool listable) { folders_.setListable(f, listable); }
    // Removes the recipes of a folder that `keep` does not keep; how many it removed.
    int keepOnly(int f, const std::function<bool(const Recipe&)>& keep);
    // Calls `visit` with each recipe of folder `f`.
    void forEachOf(int f, const std::function<void(const Recipe&)>& visit) const;

    // Adds a recipe, or replaces the one read before from the same file. The recipe's folder
    // must be live.
    void put(Recipe&& recipe);
    // The same, with the recipe's fileKey made already.
    void put(Recipe&& recipe, const QByteArray& key);
    // The same for a recipe as the book saved it, unchanged since, in live folder `folder` (and
    // sharing its folder's name and date with the others from the index file): back under
    // `savedId`, the id it had then (see restore()), with nothing to index, unless that id is
    // not kept for it.
    void putSaved(std::unique_ptr<Recipe> recipe, int folder, int savedId);
    // Forgets the recipe of that file, if one was found; whether one was.
    bool remove(const QByteArray& folder, const QByteArray& fileName);
    // Has the recipe of the file of that key hold its folded text in `now` (the same text, kept
    // elsewhere), if its text is still the one `was` kept.
    void moveText(const QByteArray& key, const std::shared_ptr<const void>& was,
                  const FoldedRecipe& now);

    // Takes back, into an empty index, what the search engine held for the recipes when the
    // book was saved: `words` as saveWords() made them, `texts` the saved recipes' folded texts
    // and `keys` their files' keys (no two the same), by their saved id (kept alive with
    // `words` by `keep`). Each recipe put with its saved id then takes that id back with nothing
    // to index. The words are loaded on a thread of the index's own while the book goes on;
    // whatever needs them waits for them.
    void restore(std::string_view words, std::vector<std::string_view> texts,
                 std::vector<QByteArray> keys, std::shared_ptr<const void> keep);
    // Whether restore() took the words back (false when they did not hold, or there was none);
    // waits for them.
    bool restored();
    // Forgets the saved recipes that were not put back (their files changed or went).
    void dropUnclaimed();
    // What the search engine holds, with each recipe under `savedId(id)` (-1: left out).
    std::string saveWords(const std::function<int(int)>& savedId);

    // Indexes for the search what waits to be indexed (the recipes put lately): the next
    // search then answers at once. Returns when it is done.
    void indexAll();

    // The recipes' ids in name order.
    const std::vector<int>& inNameOrder()
    {
        settle();
        return order_.ids();
    }

    int size() const { return store_.size(); }
    // Ids are below this.
    int ids() const { return store_.ids(); }
    const Recipe& recipe(int id) const { return store_.recipe(id); }
    // A recipe's file: its full path, as the file system names it and as text.
    QByteArray fileOf(const Recipe& recipe) const;
    QString pathOf(const Recipe& recipe) const;
    // The id of the recipe of that file, if the book holds one.
    std::optional<int> idOf(const QByteArray& folder, const QByteArray& fileName) const
    {
        return store_.find(fileKey(folder, fileName));
    }
    // Whether `id` is still a recipe (a list may hold one that has just been removed).
    bool has(int id) const { return store_.has(id); }
    // The recipes whose file name may be a conflict copy's (conflicts::mayBeConflict), by id:
    // kept as recipes come and go, so that pairing copies looks at these only.
    const std::set<int>& mayBeConflicts() const { return mayBeConflicts_; }

    // The recipes that match, of one folder or (none) of all: those whose name holds every term
    // first, then the others, each group in name order. An empty query matches every recipe.
    std::vector<int> search(const Query& query, std::optional<int> folder = std::nullopt);

private:
    void settle();
    // Gives the engine recipe `id`'s text to index.
    void index(int id);
    void joined(int id);
    // Waits for the words restore() loads, and takes the saved recipes' ids back if they held.
    void ready()
    {
        if (restoring_.isValid())
            finishRestore();
    }
    void finishRestore();

    const QByteArray dir_;
    FolderTable folders_;
    RecipeStore store_;
    NameOrder order_;
    std::set<int> mayBeConflicts_;
    QThreadPool pool_;
    // What restore() took back: the saved recipes' texts, until they are put back or dropped.
    std::vector<std::string_view> saved_;
    std::shared_ptr<const void> savedKeep_;
    QFuture<bool> restoring_; // the engine loading the words, on pool_
    bool restored_ = false;
    // What finds the recipes that match; it checks phrases in the texts the recipes hold (or,
    // for a saved one not yet put back, held when saved).
    engine::Engine engine_{[this](int id) {
        if (store_.has(id))
            return store_.recipe(id).folded.text;
        return size_t(id) < saved_.size() ? saved_[size_t(id)] : std::string_view();
    }};
};

} // namespace book
