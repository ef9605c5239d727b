#pragma once
// The distinct words of many texts, each numbered in the order it first came, and the search
// for those that hold a piece of text. The words are kept one after another, each behind a NUL,
// in one string, so that finding every word that holds a piece is one pass of memmem over it.

#include <bit>
#include <cstdint>
#include <cstring>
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
    // The same, for a word lying in bytes that may be read up to `end`: eight at a time, past
    // the word's end where there is room. `head` gets its first eight bytes (fewer: the rest 0).
    static uint64_t hashOf(std::string_view word, const char* end, uint64_t& head);

private:
    void grow();

    std::string text_;             // NUL, then each word followed by a NUL
    std::vector<uint32_t> starts_; // where each word starts in text_
    std::vector<uint32_t> hashes_; // the low half of each word's hash
    std::vector<uint32_t> table_;  // open addressing: word number + 1, or 0
};

// Eight bytes at a time, each read as a number with its first byte lowest, mixed in; then the
// whole mixed once more, so that both the low bits (a table's slot) and the high ones (a
// shard) depend on every byte.
namespace wordHash {

inline uint64_t mix(uint64_t h, uint64_t eight)
{
    h = (h ^ eight) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 31);
}

inline uint64_t eightAt(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// The last bytes of a word, fewer than eight.
inline uint64_t lastAt(const char* p, size_t n, const char* end)
{
    if (end - p >= 8)
        return n == 0 ? 0 : eightAt(p) & (~uint64_t(0) >> (64 - 8 * n));
    uint64_t v = 0;
    for (size_t k = 0; k < n; ++k)
        v |= uint64_t(uint8_t(p[k])) << (8 * k);
    return v;
}

} // namespace wordHash

inline uint64_t Vocabulary::hashOf(std::string_view word, const char* end, uint64_t& head)
{
    using namespace wordHash;
    const char* p = word.data();
    size_t n = word.size();
    uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    head = n >= 8 ? eightAt(p) : lastAt(p, n, end);
    h = mix(h, head);
    for (p += 8; n > 8; p += 8) {
        n -= 8;
        h = mix(h, n >= 8 ? eightAt(p) : lastAt(p, n, end));
    }
    h ^= h >> 29;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 32);
}

inline uint64_t Vocabulary::hashOf(std::string_view word)
{
    uint64_t head;
    return hashOf(word, word.data() + word.size(), head);
}

} // namespace book::engine
