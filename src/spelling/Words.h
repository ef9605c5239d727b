#pragma once
// The words of a line of text that spelling looks at: runs of letters as Unicode's word
// boundaries find them ("don't" is one word, "well-known" two). A run with a digit in it
// (250g, 2nd) is not a word to check, nor is anything in an address or a name of a file
// (ann@example.org, www.example.org, notes_2.txt), nor text in a script written without blanks
// between its words (Chinese, Japanese, Thai), which no dictionary of words can check.

#include "platform/TextMarks.h"

#include <QList>
#include <QStringView>
#include <optional>

namespace spelling {

struct WordSpan
{
    int start = 0;
    int length = 0;
    bool operator==(const WordSpan&) const = default;
};

QList<WordSpan> wordsOf(QStringView text);

// The words as marks of a field's text that a screen reader tells as misspelled.
QList<platform::TextMark> spellingMarks(const QList<WordSpan>& words);

// The word of the text that holds or ends at the position, if any.
std::optional<WordSpan> wordAt(QStringView text, int position);

} // namespace spelling
