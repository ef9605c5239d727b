#include "book/RecipeStore.h"

namespace book {

std::optional<int> RecipeStore::find(const QByteArray& key) const
{
    const auto found = byKey_.constFind(key);
    if (found == byKey_.constEnd())
        return std::nullopt;
    return *found;
}

int RecipeStore::add(Recipe&& recipe, int folder, const QByteArray& key)
{
    int id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        recipes_[size_t(id)] = std::make_unique<Recipe>(std::move(recipe));
        folder_[size_t(id)] = folder;
    } else {
        id = int(recipes_.size());
        recipes_.push_back(std::make_unique<Recipe>(std::move(recipe)));
        folder_.push_back(folder);
    }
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
}

bool RecipeStore::claim(int id, Recipe&& recipe, int folder, const QByteArray& key)
{
    if (id < 0 || size_t(id) >= reserved_.size() || !reserved_[size_t(id)] || byKey_.contains(key))
        return false;
    reserved_[size_t(id)] = false;
    recipes_[size_t(id)] = std::make_unique<Recipe>(std::move(recipe));
    folder_[size_t(id)] = folder;
    byKey_.insert(key, id);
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
    --live_;
    return id;
}

void RecipeStore::forEachOf(int f, const std::function<void(int, const Recipe&)>& visit) const
{
    for (size_t id = 0; id < recipes_.size(); ++id) {
        if (recipes_[id] && folder_[id] == f)
            visit(int(id), *recipes_[id]);
    }
}

} // namespace book
