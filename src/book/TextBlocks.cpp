#include "book/TextBlocks.h"

#include <cstring>
#include <string>

namespace book {
namespace {

// Large enough to be pages of its own (the allocator maps blocks from 256 KiB on, and unmaps
// them when freed), small enough that a block held by a few texts costs little.
constexpr size_t kBlockBytes = 1024 * 1024;
// A text above this gets a block of its own size.
constexpr size_t kOwnBlockFrom = kBlockBytes / 8;

struct Block
{
    explicit Block(size_t size) : bytes(new char[size]), size(size) {}
    std::unique_ptr<char[]> bytes;
    size_t size;
    size_t used = 0; // written by the thread that fills the block only
};

} // namespace

PlacedText placeText(std::string_view text)
{
    if (text.size() > kOwnBlockFrom) {
        auto own = std::make_shared<const std::string>(text);
        return {*own, std::move(own)};
    }
    // Not held by the thread: a block no text uses any more goes at once.
    thread_local std::weak_ptr<Block> filling;
    std::shared_ptr<Block> block = filling.lock();
    if (!block || block->size - block->used < text.size()) {
        block = std::make_shared<Block>(kBlockBytes);
        filling = block;
    }
    char* at = block->bytes.get() + block->used;
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    block->used += text.size();
    return {std::string_view(at, text.size()), std::move(block)};
}

} // namespace book
