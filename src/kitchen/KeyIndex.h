#pragma once
// Numbers found by texts, as the shopping list finds its entries by their keys (looked up for
// every ingredient line, and most lines find one) and its recipe names: an open table of views
// into the texts, each with its hash, so that a look-up is a hash of the text, nearly always one
// place, and one comparison of letters.

#include <QHashFunctions>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kitchen {

class KeyIndex
{
public:
    static constexpr size_t kNone = ~size_t(0);

    // A key's hash, seeded as QHash seeds its own, so that no text can be made to collide.
    size_t hashOf(QStringView key) const { return qHash(key, seed_); }

    // The entry of `key` (whose hash is `hash`), or kNone.
    size_t find(QStringView key, size_t hash) const
    {
        for (size_t place = hash & mask_;; place = (place + 1) & mask_) {
            const Place& p = places_[place];
            if (p.entry == kNone)
                return kNone;
            if (p.hash == hash && p.size == key.size() && same(p.key, key.utf16(), p.size))
                return p.entry;
        }
    }

    // `key` is the entry's: its letters stay where they are while this lives.
    void insert(QStringView key, size_t hash, size_t entry)
    {
        if (2 * (count_ + 1) > places_.size())
            grow();
        put({key.utf16(), key.size(), hash, entry});
        ++count_;
    }

private:
    struct Place
    {
        const char16_t* key = nullptr;
        qsizetype size = 0;
        size_t hash = 0;
        size_t entry = kNone;
    };

    // Keys are short: four letters at a time, in line, rather than a call to compare them.
    static bool same(const char16_t* a, const char16_t* b, qsizetype size)
    {
        qsizetype i = 0;
        for (; i + 4 <= size; i += 4) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            if (x != y)
                return false;
        }
        for (; i < size; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    void put(const Place& p)
    {
        size_t place = p.hash & mask_;
        while (places_[place].entry != kNone)
            place = (place + 1) & mask_;
        places_[place] = p;
    }
    void grow()
    {
        std::vector<Place> old(std::max<size_t>(64, 2 * places_.size()));
        old.swap(places_);
        mask_ = places_.size() - 1;
        for (const Place& p : old)
            if (p.entry != kNone)
                put(p);
    }

    size_t seed_ = QHashSeed::globalSeed();
    std::vector<Place> places_ = std::vector<Place>(64);
    size_t mask_ = 63;
    size_t count_ = 0;
};

} // namespace kitchen
