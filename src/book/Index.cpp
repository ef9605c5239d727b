#include "book/Index.h"

#include "book/FilePath.h"
#include "category/CategoryOrder.h"
#include "conflicts/ConflictNames.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <numeric>

namespace book {

Index::Index(const QByteArray& programDir) : dir_(programDir)
{
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    pool_.setExpiryTimeout(-1);
}

Index::~Index()
{
    pool_.waitForDone();
}

QByteArray Index::fileOf(const Recipe& recipe) const
{
    return filePath(dir_, recipe.folder, recipe.fileName);
}

QString Index::pathOf(const Recipe& recipe) const
{
    return QFile::decodeName(fileOf(recipe));
}

void Index::removeFolder(int f)
{
    if (f <= 0 || !folders_.alive(f))
        return;
    keepOnly(f, [](const Recipe&) { return false; });
    folders_.remove(f);
}

int Index::keepOnly(int f, const std::function<bool(const Recipe&)>& keep)
{
    QList<QByteArray> gone;
    store_.forEachOf(f, [&](int, const Recipe& r) {
        if (!keep(r))
            gone << r.fileName;
    });
    for (const QByteArray& name : gone)
        remove(folders_.folder(f).fileName, name);
    return int(gone.size());
}

void Index::forEachOf(int f, const std::function<void(const Recipe&)>& visit) const
{
    store_.forEachOf(f, [&](int, const Recipe& r) { visit(r); });
}

void Index::restore(std::string_view words, std::vector<std::string_view> texts,
                    std::vector<QByteArray> keys, std::shared_ptr<const void> keep)
{
    ready();
    if (store_.ids() > 0 || keys.size() != texts.size())
        return;
    saved_ = std::move(texts);
    savedKeep_ = std::move(keep);
    // The saved ids are kept for their recipes at once, as though the words will load: the
    // recipes found unchanged come back under them meanwhile, with nothing to index.
    store_.reserve(std::move(keys), pool_);
    // Only the engine is touched there; every use of it here waits for it first (ready()).
    restoring_ = QtConcurrent::run(&pool_, [this, words] { return engine_.load(words); });
}

void Index::finishRestore()
{
    restored_ = restoring_.result();
    restoring_ = QFuture<bool>();
    if (restored_)
        return;
    // The words did not hold: the recipes back under their saved ids are indexed after all,
    // and the ids not claimed yet are given up (those recipes come through put()).
    store_.unclaimed();
    for (int id = 0; id < store_.ids(); ++id) {
        if (store_.has(id))
            engine_.add(id, store_.recipe(id).folded.text);
    }
    saved_ = std::vector<std::string_view>();
    savedKeep_.reset();
}

bool Index::restored()
{
    ready();
    return restored_;
}

void Index::dropUnclaimed()
{
    ready();
    for (int id : store_.unclaimed())
        engine_.remove(id);
    saved_ = std::vector<std::string_view>();
    savedKeep_.reset();
}

std::string Index::saveWords(const std::function<int(int)>& savedId)
{
    ready();
    return engine_.save(savedId);
}

void Index::moveText(const QByteArray& key, const std::shared_ptr<const void>& was,
                     const FoldedRecipe& now)
{
    ready();
    if (const std::optional<int> id = store_.find(key)) {
        FoldedRecipe& text = store_.recipe(*id).folded;
        if (text.keep == was)
            text = now;
    }
}

void Index::put(Recipe&& recipe)
{
    const QByteArray key = fileKey(recipe.folder, recipe.fileName);
    put(std::move(recipe), key);
}

void Index::putSaved(std::unique_ptr<Recipe> recipe, int folder, int savedId)
{
    // Neither the engine nor its words are touched here: no wait for restore(). The folder's
    // name and the dates are shared within the index file already.
    Q_ASSERT(recipe->folder == folders_.folder(folder).fileName);
    // Back under its saved id, which the engine holds with this very text.
    if (store_.claim(savedId, recipe, folder)) {
        joined(savedId);
        folders_.count(folder, 1);
        order_.place(savedId);
        return;
    }
    put(std::move(*recipe));
}

void Index::put(Recipe&& recipe, const QByteArray& key)
{
    ready();
    const std::optional<int> folder = folders_.find(recipe.folder);
    if (!folder)
        return;
    // Held once: the folder's name by the folder table, each date by the store.
    recipe.folder = folders_.folder(*folder).fileName;
    recipe.date = store_.sharedDate(recipe.date);
    if (const std::optional<int> found = store_.find(key)) {
        const int id = *found;
        const bool renamed = store_.recipe(id).name != recipe.name;
        store_.replace(id, std::move(recipe));
        index(id);
        if (renamed)
            order_.place(id);
        return;
    }
    const int id = store_.add(std::move(recipe), *folder, key);
    joined(id);
    folders_.count(*folder, 1);
    index(id);
    order_.place(id);
}

bool Index::remove(const QByteArray& folder, const QByteArray& fileName)
{
    ready();
    const QByteArray key = fileKey(folder, fileName);
    const std::optional<int> found = store_.find(key);
    if (!found)
        return false;
    folders_.count(store_.folderOf(*found), -1);
    store_.remove(key);
    mayBeConflicts_.erase(*found);
    engine_.remove(*found);
    // The id is taken again only once the name order no longer holds it.
    order_.drop(*found);
    return true;
}

void Index::index(int id)
{
    // The engine holds the text the store holds, not a copy of it.
    const FoldedRecipe& text = store_.recipe(id).folded;
    engine_.add(id, text.text, text.keep);
}

void Index::indexAll()
{
    ready();
    engine_.settle();
}

void Index::joined(int id)
{
    if (conflicts::mayBeConflict(store_.recipe(id).fileName))
        mayBeConflicts_.insert(id);
}

void Index::settle()
{
    ready();
    const auto before = [this](int a, int b) {
        const Recipe& x = store_.recipe(a);
        const Recipe& y = store_.recipe(b);
        // By the names' sort keys where both have one, else by the names themselves (the
        // same order); a collator of each thread's own, as it may not be shared.
        if (x.key && y.key) {
            if (const int c = x.key->compare(*y.key); c != 0)
                return c < 0;
        } else {
            thread_local const category::CategoryOrder order;
            if (const int c = order.compare(x.name, y.name); c != 0)
                return c < 0;
        }
        if (const int c = QString::compare(x.name, y.name, Qt::CaseSensitive); c != 0)
            return c < 0;
        return pathOf(x) < pathOf(y);
    };
    const auto spread = [this](size_t parts, const std::function<void(size_t)>& work) {
        std::vector<size_t> all(parts);
        std::iota(all.begin(), all.end(), size_t(0));
        QtConcurrent::blockingMap(&pool_, all, [&work](size_t part) { work(part); });
    };
    for (int id : order_.settle(before, spread, size_t(pool_.maxThreadCount())))
        store_.release(id);
}

std::vector<int> Index::search(const Query& query, std::optional<int> folder)
{
    // No recipe yet (the window's first look, while the book opens): nothing to find, and no
    // wait for the search words restore() is loading.
    if (store_.size() == 0)
        return {};
    settle();
    const engine::Engine::Matches matches = engine_.find(query.terms);
    if (!folder)
        return engine_.inOrder(matches, order_.ids());
    return engine_.inOrder(matches, order_.ids(),
                           [this, f = *folder](int id) { return store_.folderOf(id) == f; });
}

} // namespace book
