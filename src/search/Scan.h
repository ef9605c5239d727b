#pragma once
// The forward scan that Find, Search Again and Replace share.

#include <QChar>
#include <QStringView>

namespace search {

// Whether a character of the text matches a character of the search text: equal once the
// letters A to Z are turned into a to z. Nothing else folds ('É' is not 'é', '[' is not '{').
inline bool charMatches(QChar textChar, QChar searchChar)
{
    auto fold = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
    return fold(textChar.unicode()) == fold(searchChar.unicode());
}

// Looks for the first occurrence of `searchText` in `text` that begins at offset `pos` or
// later, trying every candidate position in turn. On a match `pos` becomes the offset just
// after the match (the match is text[pos - n, pos)), so the next scan goes on behind it and an
// overlapping occurrence is not found. A match begins and ends between characters as a user
// sees them (grapheme clusters): "noe" is not found in "noe" followed by a combining diaeresis.
// Without a match `pos` becomes the text's length, or stays where it is if it already lies
// beyond it. An empty search text matches nothing. Time is linear in the length of the text
// scanned plus that of the search text.
bool forwardScan(QStringView text, QStringView searchText, qsizetype& pos);

} // namespace search
