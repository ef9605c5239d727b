#pragma once
// Steps shared by the three commands: scanning one memo and selecting what was found.

#include "search/SearchState.h"

#include <QString>

namespace platform {
class Memo;
} // namespace platform

namespace search {

// Scans the memo's text from `pos` (see forwardScan). An empty memo is passed over and its
// position left alone. The text is read once per call.
bool scanMemo(platform::Memo& memo, const QString& searchText, qsizetype& pos);

// Where the next occurrence is: the memo, and that memo's position, standing just after it.
struct Found
{
    platform::Memo* memo = nullptr;
    qsizetype* pos = nullptr;
    explicit operator bool() const { return memo != nullptr; }
};

// Scans the ingredients from their position, then the directions from theirs.
Found findNext(SearchState& state, platform::Memo& ingredients, platform::Memo& directions);

// Focuses the memo and selects the `length` characters that end at offset `end`.
void selectMatch(platform::Memo& memo, qsizetype end, qsizetype length);

} // namespace search
