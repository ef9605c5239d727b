#pragma once
// Which of the commonest words follow which, for phrases: for each two of them, the recipes in
// which the first is followed by the second with one blank between. A phrase of two pieces
// whose words are all common is then answered from these sets, and only the recipes holding an
// uncommon word that could take part are checked in their texts.
//
// The common words are chosen once, from the first recipes indexed; the sets cover the recipes
// numbered from then on (`from`), the ones before are always checked in their texts.

#include "book/engine/Bitmap.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace book::engine {

class Pairs
{
public:
    static constexpr uint32_t kWords = 64;
    static constexpr uint32_t kNotCommon = UINT32_MAX;

    bool chosen() const { return chosen_; }
    // Chooses the words held by the most of `texts` (folded recipe texts); recipes numbered
    // from `from` on are covered.
    void choose(const std::vector<std::string_view>& texts, uint32_t from);

    // The number of a common word, or kNotCommon. `hash` is Vocabulary::hashOf(word).
    uint32_t of(std::string_view word, uint64_t hash) const;
    uint32_t count() const { return uint32_t(words_.size()); }
    const std::string& word(uint32_t n) const { return words_[n]; }
    uint32_t from() const { return from_; }

    // The set of a pair (`first` * kWords + `second`).
    Posting& posting(uint32_t pair) { return postings_[pair]; }
    const Posting& posting(uint32_t pair) const { return postings_[pair]; }
    static constexpr uint32_t kPairs = kWords * kWords;

    size_t memoryBytes() const;

    // Takes back what was saved: chosen, the words (distinct, at most kWords), `from`, and the
    // sets (kPairs of them). False, changing nothing, when they do not hold.
    bool restore(bool chosen, std::vector<std::string> words, uint32_t from,
                 std::vector<Posting> postings);

private:
    void index();

    bool chosen_ = false;
    uint32_t from_ = 0;
    std::vector<std::string> words_;
    std::vector<uint64_t> hashes_;
    std::array<uint32_t, 4 * kWords> table_{}; // open addressing: word number + 1, or 0
    std::vector<Posting> postings_ = std::vector<Posting>(kPairs);
};

} // namespace book::engine
