#include "platform/Dialogs.h"
#include "platform/HelpContext.h"
#include "platform/Memo.h"
#include "search/Commands.h"
#include "search/Match.h"
#include "search/Scan.h"

namespace search {
namespace {

bool selectionMatches(const QString& selected, const QString& searchText)
{
    if (selected.size() != searchText.size())
        return false;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        if (!charMatches(selected[i], searchText[i]))
            return false;
    }
    return true;
}

// Selects the match that ends at `pos` in `memo` and puts the replacement in its place. The
// position then moves to the end of the inserted text, so that the next pass neither searches
// inside it nor skips what moved back.
void replaceMatch(platform::Memo& memo, qsizetype& pos, const QString& searchText,
                  const QString& replacement)
{
    selectMatch(memo, pos, searchText.size());
    if (!selectionMatches(memo.selectedText(), searchText))
        return;
    memo.replaceSelection(replacement);
    pos += replacement.size() - searchText.size();
}

// One pass: replaces the next occurrence, ingredients first. False when there is none.
bool replaceNext(SearchState& state, platform::Memo& ingredients, platform::Memo& directions,
                 const QString& replacement)
{
    const Found found = findNext(state, ingredients, directions);
    if (found)
        replaceMatch(*found.memo, *found.pos, state.SearchText, replacement);
    return bool(found);
}

} // namespace

void replace(SearchState& state, platform::Memo& ingredients, platform::Memo& directions,
             platform::Dialogs& dialogs)
{
    state.IngredientsPos = 0;
    state.DirectionsPos = 0;
    const auto word = dialogs.input(
        QStringLiteral("Word to Replace in Recipe"),
        QStringLiteral("Enter a word or phrase to replace in your recipe"), state.SearchText);
    if (!word)
        return;
    state.SearchText = *word;
    const auto replacement =
        dialogs.input(QStringLiteral("Replace Word in Recipe"),
                      QStringLiteral("Enter a word or phrase to replace '") + state.SearchText +
                          QStringLiteral("' in your recipe"),
                      QString());
    if (!replacement)
        return;

    while (replaceNext(state, ingredients, directions, *replacement)) {
        const QString question = QStringLiteral("Replace '") + state.SearchText +
                                 QStringLiteral("' with '") + *replacement +
                                 QStringLiteral("' again?");
        if (dialogs.message(platform::BoxKind::Confirm, question, platform::Buttons::YesNo,
                            int(platform::help::Context::Recipe)) != platform::Answer::Yes)
            return;
    }
    dialogs.information(QStringLiteral("No matches were found."));
}

} // namespace search
