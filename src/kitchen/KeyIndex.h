#pragma once
// The shopping list's entries found by their keys. A key is looked up for every ingredient line,
// and most lines find one: an open table of views into the entries' keys, each with its hash, so
// that a look-up is a hash of the key, nearly always one place, and one comparison of letters.

#include <QHashFunctions>
#include <QStringView>
#include <algorithm>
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
            if (p.hash == hash && p.size == key.size() &&
                std::equal(p.key, p.key + p.size, key.utf16()))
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
