/*
 * Keeps recipes in tables indexed by id and finds them by the key of their file or by folder. Ids
 * of saved recipes are set aside by reserve() and taken up by claim(), and unclaimed() frees the
 * leftovers, while a table of the saved keys is built on another thread. add() may come in between
 * and take a saved key for itself. members_ and slot_ describe the same membership from both
 * sides, so join() and remove() change them together.
 */
#include "book/RecipeStore.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace book {

// folder_ must reach `id` already, which add() and reserve() see to; the other two tables grow
// here.
void RecipeStore::join(int id, int folder)
{
    if (size_t(folder) >= members_.size())
        members_.resize(size_t(folder) + 1);
    if (size_t(id) >= slot_.size())
        slot_.resize(size_t(id) + 1, -1);
    folder_[size_t(id)] = folder;
    slot_[size_t(id)] = int(members_[size_t(folder)].size());
    members_[size_t(folder)].push_back(id);
}

RecipeStore::~RecipeStore()
{
    // The kept ids' key table may still be being made from savedKeys_.
    if (savedByKey_.isValid())
        savedByKey_.waitForFinished();
}

QHash<QByteArray, int>& RecipeStore::keys() const
{
    // takeResult() waits for the pool, so the first lookup after reserve() may block, even a const
    // one. Replacing byKey_ whole loses nothing, as every other use of it comes through here
    // first.
    if (savedByKey_.isValid()) {
        byKey_ = savedByKey_.takeResult();
        savedByKey_ = QFuture<QHash<QByteArray, int>>();
    }
    return byKey_;
}

std::optional<int> RecipeStore::find(const QByteArray& key) const
{
    const QHash<QByteArray, int>& byKey = keys();
    const auto found = byKey.constFind(key);
    // A kept id is no recipe's until it is claimed.
    if (found == byKey.constEnd() || !has(*found))
        return std::nullopt;
    return *found;
}

QString RecipeStore::sharedDate(const QString& date)
{
    const auto found = dates_.constFind(date);
    if (found != dates_.constEnd())
        return *found;
    dates_.insert(date);
    return date;
}

int RecipeStore::add(Recipe&& recipe, int folder, const QByteArray& key)
{
    int id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        recipes_[size_t(id)] = std::make_unique<Recipe>(std::move(recipe));
    } else {
        // While saved ids are kept, a new id lies past them, because reserve() sized recipes_ to
        // cover them.
        id = int(recipes_.size());
        recipes_.push_back(std::make_unique<Recipe>(std::move(recipe)));
        folder_.push_back(folder);
    }
    join(id, folder);
    QHash<QByteArray, int>& byKey = keys();
    if (const auto found = byKey.find(key); found != byKey.end()) {
        // A file whose saved recipe has not come back yet: that recipe no longer will.
        const int saved = *found;
        if (size_t(saved) < reserved_.size() && reserved_[size_t(saved)]) {
            // With the flag cleared, a later claim() of that id fails, and disowned_ lets
            // unclaimed() still free it. With saved id 3 and new id 12, the key now leads to 12.
            reserved_[size_t(saved)] = false;
            disowned_.push_back(saved);
        }
        *found = id;
    } else {
        byKey.insert(key, id);
    }
    ++live_;
    return id;
}

void RecipeStore::reserve(std::vector<QByteArray> keys, QThreadPool& pool)
{
    Q_ASSERT(recipes_.empty());
    const size_t n = keys.size();
    recipes_.resize(n);
    folder_.resize(n, -1);
    slot_.resize(n, -1);
    reserved_.assign(n, true);
    savedKeys_ = std::move(keys);
    savedByKey_ = QtConcurrent::run(&pool, [this] {
        QHash<QByteArray, int> byKey;
        byKey.reserve(qsizetype(savedKeys_.size()));
        for (size_t id = savedKeys_.size(); id-- > 0;)
            byKey.insert(savedKeys_[id], int(id)); // of two the same, the first
        return byKey;
    });
}

bool RecipeStore::claim(int id, Recipe&& recipe, int folder)
{
    auto made = std::make_unique<Recipe>(std::move(recipe));
    return claim(id, made, folder);
}

bool RecipeStore::claim(int id, std::unique_ptr<Recipe>& recipe, int folder)
{
    // The key table holds the kept id already: a claim looks nothing up.
    if (id < 0 || size_t(id) >= reserved_.size() || !reserved_[size_t(id)])
        return false;
    reserved_[size_t(id)] = false;
    recipes_[size_t(id)] = std::move(recipe);
    join(id, folder);
    ++live_;
    return true;
}

std::vector<int> RecipeStore::unclaimed()
{
    // Taking the table also waits for the pool's thread, which reads savedKeys_; that must be over
    // before savedKeys_ is emptied below.
    QHash<QByteArray, int>& byKey = keys();
    std::vector<int> out = std::move(disowned_);
    disowned_.clear();
    for (size_t id = 0; id < reserved_.size(); ++id) {
        if (!reserved_[id])
            continue;
        out.push_back(int(id));
        // Its key goes, unless a recipe added since has it.
        if (const auto found = byKey.constFind(savedKeys_[id]);
            found != byKey.constEnd() && *found == int(id))
            byKey.erase(found);
    }
    std::sort(out.begin(), out.end());
    reserved_ = std::vector<bool>();
    savedKeys_ = std::vector<QByteArray>();
    // Put in largest first because add() takes from the back: 2, 5 and 9 go in as 9, 5, 2, and 2
    // is given next.
    free_.insert(free_.end(), out.rbegin(), out.rend());
    return out;
}

std::optional<int> RecipeStore::remove(const QByteArray& key)
{
    QHash<QByteArray, int>& byKey = keys();
    const auto found = byKey.find(key);
    if (found == byKey.end() || !has(*found))
        return std::nullopt;
    const int id = *found;
    byKey.erase(found);
    recipes_[size_t(id)].reset();
    // The folder's last id fills the gap, so nothing is shifted: removing 4 from 4, 7, 9 leaves 9,
    // 7, with slot_[9] at 0.
    std::vector<int>& members = members_[size_t(folder_[size_t(id)])];
    const int at = slot_[size_t(id)];
    members[size_t(at)] = members.back();
    slot_[size_t(members.back())] = at;
    members.pop_back();
    --live_;
    return id;
}

void RecipeStore::forEachOf(int f, const std::function<void(int, const Recipe&)>& visit) const
{
    if (f < 0 || size_t(f) >= members_.size())
        return;
    // `visit` must not add or remove recipes of this folder, since that would change the list
    // being walked.
    for (int id : members_[size_t(f)])
        visit(id, *recipes_[size_t(id)]);
}

} // namespace book
