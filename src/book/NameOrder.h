#pragma once
// The recipes' ids in name order, kept as recipes come, are renamed and go: what is placed or
// dropped is sorted in at the next settle(), many at once, so that a large book's first look
// sorts once instead of at every recipe.

#include <functional>
#include <vector>

namespace book {

class NameOrder
{
public:
    // Whether recipe `a` comes before recipe `b`.
    using Before = std::function<bool(int a, int b)>;
    // Runs work(0) to work(parts - 1), perhaps side by side, and returns when all are done.
    using Spread = std::function<void(size_t parts, const std::function<void(size_t)>& work)>;

    // A new recipe, or one renamed: placed anew at the next settle.
    void place(int id);
    // A recipe removed: out of the order at the next settle.
    void drop(int id);

    // Brings the order up to date; the ids dropped since the last settle, which the order no
    // longer holds. `parts` > 1 sorts a large batch in that many parts side by side.
    std::vector<int> settle(const Before& before, const Spread& spread, size_t parts);

    // Valid after settle().
    const std::vector<int>& ids() const { return order_; }

private:
    void grow(int id);
    // Leaves in pending_ the ids that are in name order when sorted by id, the others in `rest`;
    // false (pending_ holding them all) when they are in no such order.
    bool inPlaceFirst(const Before& before, const Spread& spread, size_t parts,
                      std::vector<int>& rest);
    // For each id of `ids` but the last, whether it comes before the next (1) or not (0).
    static std::vector<char> eachBeforeNext(const std::vector<int>& ids, const Before& before,
                                            const Spread& spread, size_t parts);
    // Merges pending_ (in order) into order_ by the ids' numbers, if that makes the name order;
    // whether it did.
    bool mergeByNumber(const Before& before, const Spread& spread, size_t parts);
    static void sort(std::vector<int>& ids, const Before& before, const Spread& spread,
                     size_t parts);

    std::vector<int> order_;   // ids in name order, possibly with dropped or moved ones
    std::vector<int> pending_; // ids to place
    std::vector<int> dropped_;
    std::vector<bool> inOrder_; // by id: where order_ holds it, it is in its place
    std::vector<bool> waiting_; // by id: in pending_
    std::vector<bool> gone_;    // by id: dropped, not yet settled
};

} // namespace book
