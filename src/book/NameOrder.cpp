#include "book/NameOrder.h"

#include <algorithm>

namespace book {
namespace {

// Below this many, a batch is sorted at once rather than in parts side by side.
constexpr size_t kSpreadAbove = 4096;
// Out of place ids that show a batch is in no order at all.
constexpr size_t kOutOfPlace = 512;

} // namespace

void NameOrder::grow(int id)
{
    if (size_t(id) >= inOrder_.size()) {
        inOrder_.resize(size_t(id) + 1, false);
        waiting_.resize(size_t(id) + 1, false);
        gone_.resize(size_t(id) + 1, false);
    }
}

void NameOrder::place(int id)
{
    grow(id);
    inOrder_[size_t(id)] = false;
    gone_[size_t(id)] = false;
    if (!waiting_[size_t(id)]) {
        waiting_[size_t(id)] = true;
        pending_.push_back(id);
    }
}

void NameOrder::drop(int id)
{
    grow(id);
    inOrder_[size_t(id)] = false;
    gone_[size_t(id)] = true;
    dropped_.push_back(id);
}

bool NameOrder::inPlaceFirst(const Before& before, std::vector<int>& rest)
{
    std::sort(pending_.begin(), pending_.end());
    std::vector<int> inPlace;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const int id = pending_[i];
        if ((inPlace.empty() || before(inPlace.back(), id)) &&
            (i + 1 == pending_.size() || before(id, pending_[i + 1]))) {
            inPlace.push_back(id);
            continue;
        }
        rest.push_back(id);
        // Ids in no order (a book read from its files): all of them are sorted.
        if (rest.size() > kOutOfPlace && rest.size() > inPlace.size())
            return false;
    }
    pending_.swap(inPlace);
    return true;
}

void NameOrder::sort(std::vector<int>& ids, const Before& before, const Spread& spread,
                     size_t parts)
{
    if (ids.size() > kSpreadAbove && parts > 1) {
        // A large book's first look sorts many: in parts side by side, then merged.
        std::vector<std::ptrdiff_t> bounds(parts + 1);
        for (size_t p = 0; p <= parts; ++p)
            bounds[p] = std::ptrdiff_t(ids.size() * p / parts);
        const auto at = [&ids, &bounds](size_t p) { return ids.begin() + bounds[p]; };
        spread(parts, [&](size_t p) { std::sort(at(p), at(p + 1), before); });
        for (size_t width = 1; width < parts; width *= 2) {
            for (size_t p = 0; p + width < parts; p += 2 * width)
                std::inplace_merge(at(p), at(p + width), at(std::min(p + 2 * width, parts)),
                                   before);
        }
    } else {
        std::sort(ids.begin(), ids.end(), before);
    }
}

std::vector<int> NameOrder::settle(const Before& before, const Spread& spread, size_t parts)
{
    // Drop what is no longer in its place: removed recipes and those waiting to be placed anew.
    const auto stale = [this](int id) { return !inOrder_[size_t(id)]; };
    if (std::any_of(order_.begin(), order_.end(), stale))
        order_.erase(std::remove_if(order_.begin(), order_.end(), stale), order_.end());
    for (int id : pending_)
        waiting_[size_t(id)] = false;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [this](int id) { return gone_[size_t(id)]; }),
                   pending_.end());
    std::vector<int> freed;
    freed.swap(dropped_);
    freed.erase(
        std::remove_if(freed.begin(), freed.end(), [this](int id) { return !gone_[size_t(id)]; }),
        freed.end());
    for (int id : freed)
        gone_[size_t(id)] = false;
    if (pending_.empty())
        return freed;
    // A book saved in name order comes back with its ids in that order: what is already in its
    // place needs no sort, only the rest does, and the two are merged.
    if (std::vector<int> rest; inPlaceFirst(before, rest)) {
        sort(rest, before, spread, parts);
        const size_t sorted = pending_.size();
        pending_.insert(pending_.end(), rest.begin(), rest.end());
        std::inplace_merge(pending_.begin(), pending_.begin() + std::ptrdiff_t(sorted),
                           pending_.end(), before);
    } else {
        sort(pending_, before, spread, parts);
    }
    const size_t middle = order_.size();
    order_.insert(order_.end(), pending_.begin(), pending_.end());
    std::inplace_merge(order_.begin(), order_.begin() + std::ptrdiff_t(middle), order_.end(),
                       before);
    for (int id : pending_)
        inOrder_[size_t(id)] = true;
    pending_.clear();
    return freed;
}

} // namespace book
