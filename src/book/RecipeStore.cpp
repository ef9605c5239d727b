#include "book/RecipeStore.h"

namespace book {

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

std::optional<int> RecipeStore::find(const QByteArray& key) const
{
    const auto found = byKey_.constFind(key);
    if (found == byKey_.constEnd())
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
        id = int(recipes_.size());
        recipes_.push_back(std::make_unique<Recipe>(std::move(recipe)));
        folder_.push_back(folder);
    }
    join(id, folder);
    byKey_.insert(key, id);
    ++live_;
    return id;
}

void RecipeStore::reserve(int n)
{
    Q_ASSERT(recipes_.empty());
    recipes_.resize(size_t(n));
    folder_.resize(size_t(n), -1);
    reserved_.assign(size_t(n), true);
    byKey_.reserve(n);
}

bool RecipeStore::claim(int id, Recipe&& recipe, int folder, const QByteArray& key)
{
    auto made = std::make_unique<Recipe>(std::move(recipe));
    return claim(id, made, folder, key);
}

bool RecipeStore::claim(int id, std::unique_ptr<Recipe>& recipe, int folder, const QByteArray& key)
{
    if (id < 0 || size_t(id) >= reserved_.size() || !reserved_[size_t(id)])
        return false;
    // One look-up: the key is taken unless a recipe has it already.
    const qsizetype before = byKey_.size();
    int& slot = byKey_[key];
    if (byKey_.size() == before)
        return false;
    slot = id;
    reserved_[size_t(id)] = false;
    recipes_[size_t(id)] = std::move(recipe);
    join(id, folder);
    ++live_;
    return true;
}

std::vector<int> RecipeStore::unclaimed()
{
    std::vector<int> out;
    for (size_t id = 0; id < reserved_.size(); ++id) {
        if (reserved_[id])
            out.push_back(int(id));
    }
    reserved_ = std::vector<bool>();
    free_.insert(free_.end(), out.rbegin(), out.rend());
    return out;
}

std::optional<int> RecipeStore::remove(const QByteArray& key)
{
    const auto found = byKey_.find(key);
    if (found == byKey_.end())
        return std::nullopt;
    const int id = *found;
    byKey_.erase(found);
    recipes_[size_t(id)].reset();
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
    for (int id : members_[size_t(f)])
        visit(id, *recipes_[size_t(id)]);
}

} // namespace book
