#pragma once
// Text as the recipe book compares it: lower case, without accents, letters that have no
// decomposition spelled in plain Latin (ł is l, ø is o, ß is ss, æ is ae), compatibility forms
// reduced (ﬁ is fi, full-width letters are letters), every run of blanks and line breaks one
// space. Folded text is UTF-8; it never holds a NUL, so NUL can separate the fields of a recipe.
//
// One code point folds the same wherever it stands, so folding is a table lookup: ASCII through
// a small table of its own, the rest of the basic plane through blocks of 256 worked out with
// ICU the first time a character of the block is met. Safe to call from any thread.

#include <QByteArrayView>
#include <QStringView>
#include <string>

namespace book {

// Appends the folding of `text` to `out`. A blank at the start is dropped when `out` already
// ends with a blank, so pieces appended one after another collapse as one text would.
void appendFolded(std::string& out, QStringView text);

// The same for text held in bytes: well-formed UTF-8 (the caller has checked it), or else
// Windows-1252.
void appendFolded(std::string& out, QByteArrayView bytes, bool utf8);

std::string folded(QStringView text);

// The folding of one code point as ICU works it out, without the tables: a blank (any white
// space) is " ", NUL is nothing. What the tables hold; also the reference the tests compare with.
std::string foldCodePoint(char32_t c);

} // namespace book
