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

bool NameOrder::inPlaceFirst(const Before& before, const Spread& spread, size_t parts,
                             std::vector<int>& rest)
{
    const size_t n = pending_.size();
    if (n > kSpreadAbove) {
        // Each id once (placed twice, it waits once): in number order by marking them.
        std::vector<bool> marked(inOrder_.size(), false);
        for (int id : pending_)
            marked[size_t(id)] = true;
        pending_.clear();
        for (size_t id = 0; id < marked.size(); ++id) {
            if (marked[id])
                pending_.push_back(int(id));
        }
    } else {
        std::sort(pending_.begin(), pending_.end());
    }
    const std::vector<char> beforeNext = eachBeforeNext(pending_, before, spread, parts);
    std::vector<int> inPlace;
    for (size_t i = 0; i < n; ++i) {
        const int id = pending_[i];
        // After the one before it, when that one is in place: known already.
        const bool afterLast = inPlace.empty() || (i > 0 && inPlace.back() == pending_[i - 1]
                                                       ? beforeNext[i - 1] != 0
                                                       : before(inPlace.back(), id));
        if (afterLast && (i + 1 == n || beforeNext[i])) {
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

std::vector<char> NameOrder::eachBeforeNext(const std::vector<int>& ids, const Before& before,
                                            const Spread& spread, size_t parts)
{
    const size_t n = ids.size();
    std::vector<char> out(n, 0);
    const auto compare = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && i + 1 < n; ++i)
            out[i] = before(ids[i], ids[i + 1]);
    };
    if (n > kSpreadAbove && parts > 1)
        spread(parts, [&](size_t p) { compare(n * p / parts, n * (p + 1) / parts); });
    else
        compare(0, n);
    return out;
}

bool NameOrder::mergeByNumber(const Before& before, const Spread& spread, size_t parts)
{
    if (order_.size() + pending_.size() <= kSpreadAbove || parts < 2)
        return false;
    std::vector<int> merged(order_.size() + pending_.size());
    std::merge(order_.begin(), order_.end(), pending_.begin(), pending_.end(), merged.begin());
    const std::vector<char> ok = eachBeforeNext(merged, before, spread, parts);
    if (std::find(ok.begin(), ok.end() - 1, 0) != ok.end() - 1)
        return false;
    order_.swap(merged);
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
    if (std::vector<int> rest; inPlaceFirst(before, spread, parts, rest)) {
        sort(rest, before, spread, parts);
        const size_t sorted = pending_.size();
        pending_.insert(pending_.end(), rest.begin(), rest.end());
        std::inplace_merge(pending_.begin(), pending_.begin() + std::ptrdiff_t(sorted),
                           pending_.end(), before);
    } else {
        sort(pending_, before, spread, parts);
    }
    for (int id : pending_)
        inOrder_[size_t(id)] = true;
    // Into an empty order (a book's first look), what is sorted is the order. Saved ids taken
    // back a few at a time, in order among themselves and with those placed before: merged by
    // number, which is name order once each is checked against the next.
    if (order_.empty()) {
        order_.swap(pending_);
    } else if (!mergeByNumber(before, spread, parts)) {
        const size_t middle = order_.size();
        order_.insert(order_.end(), pending_.begin(), pending_.end());
        std::inplace_merge(order_.begin(), order_.begin() + std::ptrdiff_t(middle), order_.end(),
                           before);
    }
    pending_.clear();
    return freed;
}

} // namespace book
