#include "platform/Dialogs.h"
#include "platform/Memo.h"
#include "search/Commands.h"
#include "search/Match.h"

namespace search {
namespace {

// Selects the next occurrence in the ingredients, else in the directions.
bool selectNext(SearchState& state, platform::Memo& ingredients, platform::Memo& directions)
{
    const Found found = findNext(state, ingredients, directions);
    if (found)
        selectMatch(*found.memo, *found.pos, state.SearchText.size());
    return bool(found);
}

} // namespace

void find(SearchState& state, platform::Memo& ingredients, platform::Memo& directions,
          platform::Dialogs& dialogs)
{
    // Reset before asking, so that a cancelled Find also starts the search again.
    state.IngredientsPos = 0;
    state.DirectionsPos = 0;
    const auto entry = dialogs.input(
        QStringLiteral("Find in Recipe"),
        QStringLiteral("Enter a word or phrase to find in your recipe"), state.SearchText);
    if (!entry)
        return;
    state.SearchText = *entry;
    if (!selectNext(state, ingredients, directions))
        dialogs.information(QStringLiteral("No matches were found"));
}

void searchAgain(SearchState& state, platform::Memo& ingredients, platform::Memo& directions,
                 platform::Dialogs& dialogs)
{
    if (!selectNext(state, ingredients, directions))
        dialogs.information(QStringLiteral("No more matches were found"));
}

} // namespace search
