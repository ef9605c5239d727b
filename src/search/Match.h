#pragma once
// Steps shared by the three commands: scanning one memo and selecting what was found.

#include <QString>

namespace platform {
class Memo;
} // namespace platform

namespace search {

// Scans the memo's text from `pos` (see forwardScan). An empty memo is passed over and its
// position left alone. The text is read once per call.
bool scanMemo(platform::Memo& memo, const QString& searchText, qsizetype& pos);

// Focuses the memo and selects the `length` characters that end at offset `end`.
void selectMatch(platform::Memo& memo, qsizetype end, qsizetype length);

} // namespace search
