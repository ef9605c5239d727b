#include "book/Index.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <numeric>

namespace book {
namespace {

// Below this many recipes a search is quicker done at once than handed out.
constexpr size_t kSpreadAbove = 4096;

} // namespace

Index::Index()
{
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    pool_.setExpiryTimeout(-1);
    folders_.push_back({});
    alive_.push_back(true);
}

Index::~Index()
{
    pool_.waitForDone();
}

std::optional<int> Index::folderOf(const QByteArray& fileName) const
{
    if (alive_[lastFolder_] && folders_[lastFolder_].fileName == fileName)
        return lastFolder_;
    for (int f = 0; f < folderCount(); ++f) {
        if (alive_[f] && folders_[f].fileName == fileName) {
            lastFolder_ = f;
            return f;
        }
    }
    return std::nullopt;
}

int Index::addFolder(const QByteArray& fileName, const QString& name)
{
    if (const std::optional<int> f = folderOf(fileName))
        return *f;
    folders_.push_back({fileName, name, true, 0});
    alive_.push_back(true);
    return folderCount() - 1;
}

void Index::removeFolder(int f)
{
    if (f <= 0 || !alive_[f])
        return;
    keepOnly(f, [](const Recipe&) { return false; });
    alive_[f] = false;
}

int Index::keepOnly(int f, const std::function<bool(const Recipe&)>& keep)
{
    QList<QByteArray> gone;
    for (size_t id = 0; id < recipes_.size(); ++id) {
        if (recipes_[id] && recipeFolder_[id] == f && !keep(*recipes_[id]))
            gone << recipes_[id]->fileName;
    }
    for (const QByteArray& name : gone)
        remove(folders_[f].fileName, name);
    return int(gone.size());
}

void Index::moveText(const QByteArray& key, const std::shared_ptr<const void>& was,
                     const FoldedRecipe& now)
{
    const auto found = byFile_.constFind(key);
    if (found == byFile_.constEnd())
        return;
    FoldedRecipe& text = recipes_[*found]->folded;
    if (text.keep == was)
        text = now;
}

void Index::forEachOf(int f, const std::function<void(const Recipe&)>& visit) const
{
    for (size_t id = 0; id < recipes_.size(); ++id) {
        if (recipes_[id] && recipeFolder_[id] == f)
            visit(*recipes_[id]);
    }
}

void Index::put(Recipe&& recipe)
{
    const QByteArray key = fileKey(recipe.folder, recipe.fileName);
    put(std::move(recipe), key);
}

void Index::put(Recipe&& recipe, const QByteArray& key)
{
    const std::optional<int> folder = folderOf(recipe.folder);
    if (!folder)
        return;
    const int f = *folder;
    const auto found = byFile_.constFind(key);
    if (found != byFile_.constEnd()) {
        const int id = *found;
        const bool renamed = recipes_[id]->name != recipe.name;
        *recipes_[id] = std::move(recipe);
        engine_.add(id, recipes_[id]->folded.text);
        if (renamed)
            place(id);
        return;
    }
    int id;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
        recipes_[id] = std::make_unique<Recipe>(std::move(recipe));
        recipeFolder_[id] = f;
    } else {
        id = int(recipes_.size());
        recipes_.push_back(std::make_unique<Recipe>(std::move(recipe)));
        recipeFolder_.push_back(f);
        inOrder_.push_back(false);
        pendingFlag_.push_back(false);
    }
    byFile_.insert(key, id);
    ++folders_[f].recipes;
    ++live_;
    engine_.add(id, recipes_[id]->folded.text);
    place(id);
}

bool Index::remove(const QByteArray& folder, const QByteArray& fileName)
{
    const auto found = byFile_.find(fileKey(folder, fileName));
    if (found == byFile_.end())
        return false;
    const int id = *found;
    byFile_.erase(found);
    --folders_[recipeFolder_[id]].recipes;
    --live_;
    recipes_[id].reset();
    engine_.remove(id);
    // The id is taken again only once the name order no longer holds it.
    inOrder_[id] = false;
    removed_.push_back(id);
    return true;
}

void Index::place(int id)
{
    inOrder_[id] = false;
    if (!pendingFlag_[id]) {
        pendingFlag_[id] = true;
        pending_.push_back(id);
    }
}

void Index::spread(size_t parts, const std::function<void(size_t)>& work)
{
    if (parts <= 1) {
        work(0);
        return;
    }
    std::vector<size_t> all(parts);
    std::iota(all.begin(), all.end(), size_t(0));
    QtConcurrent::blockingMap(&pool_, all, [&work](size_t part) { work(part); });
}

void Index::settle()
{
    // Drop what is no longer in its place: removed recipes and those waiting to be placed anew.
    const auto stale = [this](int id) { return !recipes_[id] || !inOrder_[id]; };
    if (std::any_of(order_.begin(), order_.end(), stale))
        order_.erase(std::remove_if(order_.begin(), order_.end(), stale), order_.end());
    for (int id : pending_)
        pendingFlag_[id] = false;
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [this](int id) { return !recipes_[id]; }),
        pending_.end());
    freeIds_.insert(freeIds_.end(), removed_.begin(), removed_.end());
    removed_.clear();
    if (pending_.empty())
        return;
    const auto before = [this](int a, int b) {
        const Recipe& x = *recipes_[a];
        const Recipe& y = *recipes_[b];
        if (x.key && y.key) {
            if (const int c = x.key->compare(*y.key); c != 0)
                return c < 0;
        }
        if (const int c = QString::compare(x.name, y.name, Qt::CaseSensitive); c != 0)
            return c < 0;
        return x.path < y.path;
    };
    if (pending_.size() > kSpreadAbove) {
        // A large book's first look sorts many: in parts side by side, then merged.
        const size_t parts = size_t(pool_.maxThreadCount());
        std::vector<qsizetype> bounds(parts + 1);
        for (size_t p = 0; p <= parts; ++p)
            bounds[p] = qsizetype(pending_.size() * p / parts);
        const auto at = [this, &bounds](size_t p) { return pending_.begin() + bounds[p]; };
        spread(parts, [&](size_t p) { std::sort(at(p), at(p + 1), before); });
        for (size_t width = 1; width < parts; width *= 2) {
            for (size_t p = 0; p + width < parts; p += 2 * width)
                std::inplace_merge(at(p), at(p + width), at(std::min(p + 2 * width, parts)),
                                   before);
        }
    } else {
        std::sort(pending_.begin(), pending_.end(), before);
    }
    const size_t middle = order_.size();
    order_.insert(order_.end(), pending_.begin(), pending_.end());
    std::inplace_merge(order_.begin(), order_.begin() + qsizetype(middle), order_.end(), before);
    for (int id : pending_)
        inOrder_[id] = true;
    pending_.clear();
}

std::vector<int> Index::search(const Query& query, std::optional<int> folder)
{
    settle();
    const engine::Engine::Matches matches = engine_.find(query.terms);
    if (!folder)
        return engine_.inOrder(matches, order_);
    return engine_.inOrder(matches, order_,
                           [this, f = *folder](int id) { return recipeFolder_[size_t(id)] == f; });
}

} // namespace book
