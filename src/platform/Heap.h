#pragma once

namespace platform::heap {

// The allocator keeps what a thread frees in that thread's own arena and, once the program has
// freed a large block, lets several megabytes lie at the top of each arena. Work spread over
// many threads that allocate much and then free it all (the recipe book's reading and indexing)
// then leaves memory held after it is done. Bounding the arenas and fixing the thresholds makes
// freed room go back to the system as it is freed. Process-wide; calling it again is harmless.
void boundForThreads();

// Returns to the system the free room of every arena, now.
void giveBack();

// The same, once this thread's event loop is back: after what is being destroyed now (a window
// and the widgets it holds) has gone too. At once when there is no application.
void giveBackSoon();

} // namespace platform::heap
