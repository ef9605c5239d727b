/*
 * A stack of finished commands: entries go on at the back and come off there, newest first.
 */
#include "collection/Journal.h"

namespace collection {

void Journal::record(Entry entry)
{
    if (!entry.steps.empty())
        entries_.push_back(std::move(entry));
}

std::optional<Entry> Journal::takeLast()
{
    if (entries_.empty())
        return std::nullopt;
    Entry last = std::move(entries_.back());
    entries_.pop_back();
    return last;
}

} // namespace collection
