/*
 * Finds the next occurrence across two memos, using up the ingredients before the directions, and
 * selects it by counting back from its end.
 */
#include "search/Match.h"

#include "platform/Memo.h"
#include "search/Scan.h"

namespace search {

bool scanMemo(platform::Memo& memo, const QString& searchText, qsizetype& pos)
{
    if (memo.isEmpty())
        return false;
    return forwardScan(memo.text(), searchText, pos);
}

void selectMatch(platform::Memo& memo, qsizetype end, qsizetype length)
{
    memo.setFocus(Qt::OtherFocusReason);
    // An end of 7 and a length of 3 select offsets 4 to 6.
    memo.select(end - length, length);
}

Found findNext(SearchState& state, platform::Memo& ingredients, platform::Memo& directions)
{
    if (state.SearchText.isEmpty())
        return {};
    if (scanMemo(ingredients, state.SearchText, state.IngredientsPos))
        return {&ingredients, &state.IngredientsPos};
    if (scanMemo(directions, state.SearchText, state.DirectionsPos))
        return {&directions, &state.DirectionsPos};
    // Both positions now stand at their ends, except an empty memo's.
    return {};
}

} // namespace search
