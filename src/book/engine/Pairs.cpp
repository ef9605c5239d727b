/*
 * Counts in how many texts each word occurs, keeps the most widespread ones and finds them again
 * through a small hash table. `choose` and `restore` each fill words_ and then call `index`, which
 * derives hashes_ and table_ from it; `of` reads all three, so they must change together. A word's
 * place in words_ is its number, and the sets are addressed by two such numbers (2 then 3 is 2 *
 * 64 + 3 = 131), so reordering the words would detach the sets from them.
 */
#include "book/engine/Pairs.h"

#include "book/engine/Vocabulary.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace book::engine {
namespace {

// A word held by fewer of the first recipes than this is not common, however few words are.
constexpr int kCommonFrom = 2;

} // namespace

void Pairs::choose(const std::vector<std::string_view>& texts, uint32_t from)
{
    // How many texts hold each word: a word counts once for a text, the first time it is met.
    struct Held
    {
        int texts = 0;
        size_t last = SIZE_MAX; // the last text that counted
    };
    std::unordered_map<std::string_view, Held> held;
    for (size_t t = 0; t < texts.size(); ++t) {
        const std::string_view text = texts[t];
        size_t start = 0;
        // Runs one step past the last character so that the end of the text closes its last word.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != ' ' && text[i] != '\0')
                continue;
            Held& h = held[text.substr(start, i - start)];
            if (h.last != t) {
                h.last = t;
                ++h.texts;
            }
            start = i + 1;
        }
    }
    std::vector<std::pair<int, std::string_view>> ranked;
    for (const auto& [word, h] : held) {
        if (h.texts >= kCommonFrom)
            ranked.emplace_back(-h.texts, word);
    }
    // Counts are negated, so the most held come first and ties fall in word order: oil 7, salt 5,
    // egg 5 become oil, egg, salt. The numbering thus doesn't depend on the map's order.
    std::sort(ranked.begin(), ranked.end());
    words_.clear();
    for (size_t i = 0; i < ranked.size() && i < kWords; ++i)
        words_.emplace_back(ranked[i].second);
    from_ = from;
    chosen_ = true;
    index();
}

void Pairs::index()
{
    hashes_.clear();
    table_.fill(0);
    for (uint32_t n = 0; n < words_.size(); ++n) {
        const uint64_t hash = Vocabulary::hashOf(words_[n]);
        hashes_.push_back(hash);
        // At most 64 words go into 256 slots, so a free one is always met, here and in `of`.
        for (size_t i = hash % table_.size();; i = (i + 1) % table_.size()) {
            if (table_[i] == 0) {
                table_[i] = n + 1;
                break;
            }
        }
    }
}

uint32_t Pairs::of(std::string_view word, uint64_t hash) const
{
    for (size_t i = hash % table_.size(); table_[i] != 0; i = (i + 1) % table_.size()) {
        const uint32_t n = table_[i] - 1;
        if (hashes_[n] == hash && words_[n] == word)
            return n;
    }
    return kNotCommon;
}

size_t Pairs::memoryBytes() const
{
    size_t bytes = postings_.capacity() * sizeof(Posting);
    for (const Posting& p : postings_)
        bytes += p.memoryBytes();
    return bytes;
}

bool Pairs::restore(bool chosen, std::vector<std::string> words, uint32_t from,
                    std::vector<Posting> postings)
{
    if (words.size() > kWords || postings.size() != kPairs || (!chosen && !words.empty()))
        return false;
    // Sorted as a copy, since the given order is the numbering.
    std::vector<std::string> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return false;
    chosen_ = chosen;
    words_ = std::move(words);
    from_ = from;
    postings_ = std::move(postings);
    index();
    return true;
}

} // namespace book::engine
