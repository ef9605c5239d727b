#pragma once
// Room for the folded texts of the recipes the book reads itself. A text is kept only until the
// index on disk holds it; kept one block each, the texts of a large book, freed when the index
// takes them over, would leave holes between the small blocks made beside them (names, keys)
// that the allocator can never give back. Placed side by side in large blocks instead, a block
// goes back to the system whole once no recipe uses it.

#include <memory>
#include <string_view>

namespace book {

struct PlacedText
{
    std::string_view text;            // the copy
    std::shared_ptr<const void> keep; // what holds it
};

// Copies `text` into the block this thread fills, or into a new one when it has no room. Each
// thread fills its own block; a block lives while a text in it is held.
PlacedText placeText(std::string_view text);

} // namespace book
