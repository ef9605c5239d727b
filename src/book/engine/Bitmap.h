#pragma once
// Sets of recipe numbers as compressed bitmaps, owned like any other object.

#include <roaring/roaring.h>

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

} // namespace book::engine
