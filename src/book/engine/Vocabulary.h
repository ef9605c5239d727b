#pragma once
// The distinct words of many texts, each numbered in the order it first came, and the search
// for those that hold a piece of text. The words are kept one after another, each behind a NUL,
// in one string, so that finding every word that holds a piece is one pass of memmem over it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace book::engine {

class Vocabulary
{
public:
    Vocabulary();

    uint32_t size() const { return uint32_t(starts_.size()); }
    std::string_view word(uint32_t w) const;

    // The number of `word` (which holds no NUL), added if it is new. `hash` is hashOf(word).
    uint32_t intern(std::string_view word, uint64_t hash);

    // Appends to `out`, in increasing order, the words in which `pattern` occurs. A NUL at the
    // start of the pattern stands for the start of a word, one at its end for the word's end;
    // between them the pattern holds no NUL.
    void find(std::string_view pattern, std::vector<uint32_t>& out) const;

    size_t memoryBytes() const;

    // The words one after another, each behind a NUL, as `fromText` takes them back.
    std::string_view text() const { return text_; }
    // False, leaving this vocabulary as it was, when `text` is not such a text of distinct words.
    bool fromText(std::string_view text);

    static uint64_t hashOf(std::string_view word);

private:
    void grow();

    std::string text_;             // NUL, then each word followed by a NUL
    std::vector<uint32_t> starts_; // where each word starts in text_
    std::vector<uint32_t> hashes_; // the low half of each word's hash
    std::vector<uint32_t> table_;  // open addressing: word number + 1, or 0
};

} // namespace book::engine
