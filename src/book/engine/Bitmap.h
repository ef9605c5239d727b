#pragma once
// Sets of recipe numbers as compressed bitmaps, owned like any other object.

#include <roaring/roaring.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace book::engine {

struct BitmapFree
{
    void operator()(roaring_bitmap_t* b) const { roaring_bitmap_free(b); }
};
using Bitmap = std::unique_ptr<roaring_bitmap_t, BitmapFree>;

inline Bitmap emptyBitmap()
{
    return Bitmap(roaring_bitmap_create());
}

inline Bitmap copyOf(const roaring_bitmap_t* b)
{
    return b ? Bitmap(roaring_bitmap_copy(b)) : emptyBitmap();
}

// The union of `parts` (none null).
inline Bitmap unionOf(std::vector<const roaring_bitmap_t*>& parts)
{
    if (parts.empty())
        return emptyBitmap();
    if (parts.size() == 1)
        return copyOf(parts[0]);
    return Bitmap(roaring_bitmap_or_many(parts.size(), parts.data()));
}

// The numbers of `b`, smallest first.
inline std::vector<uint32_t> numbersOf(const roaring_bitmap_t* b)
{
    std::vector<uint32_t> out(roaring_bitmap_get_cardinality(b));
    roaring_bitmap_to_uint32_array(b, out.data());
    return out;
}

// The recipes that hold one word. Most words of a large book are held by one recipe only (a
// name's number, a misspelling), which is kept without a bitmap of its own.
class Posting
{
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    bool empty() const { return !many_ && one_ == kNone; }

    void add(uint32_t n)
    {
        if (many_) {
            roaring_bitmap_add(many_.get(), n);
        } else if (one_ == kNone) {
            one_ = n;
        } else if (one_ != n) {
            many_ = emptyBitmap();
            roaring_bitmap_add(many_.get(), one_);
            roaring_bitmap_add(many_.get(), n);
            one_ = kNone;
        }
    }

    // `numbers` sorted, each larger than any held.
    void add(const std::vector<uint32_t>& numbers)
    {
        if (numbers.empty())
            return;
        if (empty() && numbers.size() == 1) {
            one_ = numbers[0];
            return;
        }
        if (!many_) {
            many_ = emptyBitmap();
            if (one_ != kNone)
                roaring_bitmap_add(many_.get(), one_);
            one_ = kNone;
        }
        roaring_bitmap_add_many(many_.get(), numbers.size(), numbers.data());
    }

    // Keeps only what `live` holds.
    void keep(const roaring_bitmap_t* live)
    {
        if (many_)
            roaring_bitmap_and_inplace(many_.get(), live);
        else if (one_ != kNone && !roaring_bitmap_contains(live, one_))
            one_ = kNone;
    }

    // Adds this posting to a union: its bitmap to `bitmaps`, or its one number to `ones`.
    void into(std::vector<const roaring_bitmap_t*>& bitmaps, std::vector<uint32_t>& ones) const
    {
        if (many_)
            bitmaps.push_back(many_.get());
        else if (one_ != kNone)
            ones.push_back(one_);
    }

    const roaring_bitmap_t* many() const { return many_.get(); }
    uint32_t one() const { return one_; }
    void assign(Bitmap many, uint32_t one)
    {
        many_ = std::move(many);
        one_ = many_ ? kNone : one;
    }

    size_t memoryBytes() const
    {
        // A bitmap's payload as it would be written, and what its own structures take beside it.
        return many_ ? roaring_bitmap_portable_size_in_bytes(many_.get()) + 64 : 0;
    }

private:
    Bitmap many_;
    uint32_t one_ = kNone;
};

// The union of what `into` gathered.
inline Bitmap unionOf(std::vector<const roaring_bitmap_t*>& bitmaps, std::vector<uint32_t>& ones)
{
    Bitmap single;
    if (!ones.empty()) {
        std::sort(ones.begin(), ones.end());
        single = Bitmap(roaring_bitmap_of_ptr(ones.size(), ones.data()));
        bitmaps.push_back(single.get());
    }
    return unionOf(bitmaps);
}

} // namespace book::engine
