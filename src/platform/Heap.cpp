#include "platform/Heap.h"

#include <malloc.h>

namespace platform::heap {

namespace {

// Arenas shared by the threads: fewer arenas hold fewer half-used pages once the work is done,
// and four keep the book's opening as fast as one arena per thread did.
constexpr int kArenas = 4;
// Blocks from this size on get pages of their own, given back when freed; fixing it stops the
// allocator from raising it (and the room it keeps with it) after a large block is freed.
constexpr int kOwnPages = 256 * 1024;
// Free room above this at the top of an arena goes back to the system.
constexpr int kKeptAtTop = 256 * 1024;

} // namespace

void boundForThreads()
{
    ::mallopt(M_ARENA_MAX, kArenas);
    ::mallopt(M_MMAP_THRESHOLD, kOwnPages);
    ::mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
}

void giveBack()
{
    ::malloc_trim(0);
}

} // namespace platform::heap
