/*
 * Stores words back to back in one string and numbers them through a hash table, while `find`
 * searches the string itself and turns a hit's position into a word number. `intern` adds to
 * text_, starts_, hashes_ and table_ in step; `grow` and `fromText` rebuild what can be derived
 * from the words. Views returned by `word` point into text_, so a later `intern` that adds a word
 * may invalidate them.
 */
#include "book/engine/Vocabulary.h"

#include <algorithm>
#include <cstring>

namespace book::engine {

Vocabulary::Vocabulary() : text_(1, '\0'), table_(1024, 0) {}

std::string_view Vocabulary::word(uint32_t w) const
{
    // With egg and oil stored, the starts are 1 and 5 and the string has 9 bytes: egg ends at 5 -
    // 1 = 4, oil, being last, at 9 - 1 = 8.
    const uint32_t start = starts_[w];
    const uint32_t end = w + 1 < size() ? starts_[w + 1] - 1 : uint32_t(text_.size() - 1);
    return std::string_view(text_).substr(start, end - start);
}

uint32_t Vocabulary::intern(std::string_view w, uint64_t hash)
{
    const size_t mask = table_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t slot = table_[i];
        if (slot == 0) {
            const uint32_t n = size();
            starts_.push_back(uint32_t(text_.size()));
            text_.append(w);
            text_ += '\0';
            hashes_.push_back(uint32_t(hash));
            table_[i] = n + 1;
            // Keeping the table at most half full guarantees the empty slot that ends each probe;
            // its size stays a power of two, as the mask needs.
            if (size_t(size()) * 2 > table_.size())
                grow();
            return n;
        }
        if (hashes_[slot - 1] == uint32_t(hash) && word(slot - 1) == w)
            return slot - 1;
    }
}

void Vocabulary::grow()
{
    // Rehashed from the words themselves: only the low half of each hash is kept.
    std::vector<uint32_t> table(table_.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (uint32_t w = 0; w < size(); ++w) {
        size_t i = hashOf(word(w)) & mask;
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = w + 1;
    }
    table_.swap(table);
}

void Vocabulary::find(std::string_view pattern, std::vector<uint32_t>& out) const
{
    // Without words the string is still one NUL, which a pattern of one NUL would hit with no word
    // to name.
    if (pattern.empty() || size() == 0)
        return;
    const bool atStart = pattern.front() == '\0';
    const char* const base = text_.data();
    const char* const end = base + text_.size();
    const char* at = base;
    while (at < end) {
        const void* hit = ::memmem(at, size_t(end - at), pattern.data(), pattern.size());
        if (!hit)
            break;
        // A leading NUL matches the byte before the word, so the position moves on by one: NUL
        // then oil hits at 4, giving 5, the start of word 1.
        const uint32_t pos = uint32_t(static_cast<const char*>(hit) - base) + (atStart ? 1 : 0);
        // The word that holds the hit's first byte: the last that starts at or before it.
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), pos);
        const uint32_t w = uint32_t(next - starts_.begin()) - 1;
        out.push_back(w);
        // On at the NUL that ends this word: the next word's own hits start there at the
        // earliest.
        at = next == starts_.end() ? end : base + *next - 1;
    }
}

bool Vocabulary::fromText(std::string_view text)
{
    if (text.empty() || text.front() != '\0' || text.back() != '\0')
        return false;
    Vocabulary v;
    for (size_t start = 1; start < text.size();) {
        const size_t end = text.find('\0', start);
        const std::string_view w = text.substr(start, end - start);
        const uint32_t before = v.size();
        // A new word gets the next number; any other answer means it was already there.
        if (v.intern(w, hashOf(w)) != before)
            return false; // the same word twice
        start = end + 1;
    }
    *this = std::move(v);
    return true;
}

size_t Vocabulary::memoryBytes() const
{
    return text_.capacity() + (starts_.capacity() + hashes_.capacity() + table_.capacity()) * 4;
}

} // namespace book::engine
