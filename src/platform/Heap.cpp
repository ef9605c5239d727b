#include "platform/Heap.h"

#include <QCoreApplication>
#include <QMetaObject>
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
// No small block is kept aside unmerged when freed ("fast bins"). The user-interface thread
// frees what the readers made in their arenas; kept aside, those blocks are merged only when
// the arena is trimmed, into the arena's top, which malloc_trim gives back for the main arena
// alone: a reader's arena kept up to 20 MB after the book closed. Merged as they are freed, the
// top of each arena shrinks as it is freed. The per-thread caches keep small blocks fast.
constexpr int kKeptAside = 0;

} // namespace

void boundForThreads()
{
    ::mallopt(M_ARENA_MAX, kArenas);
    ::mallopt(M_MMAP_THRESHOLD, kOwnPages);
    ::mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
    ::mallopt(M_MXFAST, kKeptAside);
}

void giveBack()
{
    ::malloc_trim(0);
}

void giveBackSoon()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        giveBack();
        return;
    }
    // Queued: the event loop runs it after the event being handled (a deferred delete) is done.
    QMetaObject::invokeMethod(
        app, [] { giveBack(); }, Qt::QueuedConnection);
}

} // namespace platform::heap
