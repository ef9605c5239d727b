// The forward scan against the plainest search there is: try every start position in turn and
// compare character by character. The first scan starts where the input says (before the text,
// inside it or past its end); then, like Search Again, each scan goes on where the last left
// off until nothing more is found, and the two must agree on every match and every position.
//
// Input: a byte for the start, a byte for the search text's length, then the characters, each
// byte picking one from a small alphabet of letters that fold, neighbours that do not ('@'/'`',
// '['/'{', 'É'/'é', 'П'/'п'), line breaks, characters beyond U+FFFF that share their first
// half, and combining marks, a zero-width joiner and a regional indicator that join their
// neighbours into one character as a user sees it, so that matches and near matches are common.
// Every match covers whole characters: it neither begins nor ends inside a grapheme cluster, as
// the whole text's boundaries say.

#include "Check.h"

#include "search/Scan.h"

#include <QTextBoundaryFinder>

namespace {

const QString kAlphabet[24] = {
    "a", "b", "c",          "A",          "B",      "C",      "@",      "`",
    "[", "{", "É",          "é",          "\r",     "\n",     "a",      "ā",
    "П", "п", "\U0001F95F", "\U0001F91F", "\u0301", "\u0308", "\u200D", "\U0001F1F5"};
constexpr size_t kLetters = sizeof kAlphabet / sizeof kAlphabet[0];

bool same(char16_t t, char16_t s)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c; };
    return lower(t) == lower(s);
}

bool boundaryAt(const QString& text, qsizetype at)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(at);
    return finder.isAtBoundary();
}

// The reference: the first match starting at `pos` or later that begins and ends on a grapheme
// cluster boundary, or -1.
qsizetype plainSearch(const QString& text, const QString& searchText, qsizetype pos)
{
    if (searchText.isEmpty())
        return -1;
    for (qsizetype i = std::max<qsizetype>(pos, 0); i + searchText.size() <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < searchText.size() && same(text[i + j].unicode(), searchText[j].unicode()))
            ++j;
        if (j == searchText.size() && boundaryAt(text, i) &&
            boundaryAt(text, i + searchText.size()))
            return i;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The search text is the first few characters, the text the rest.
    const size_t n = std::min<size_t>(data[1] % 8, size - 2);
    QString searchText, text;
    for (size_t i = 2; i < size; ++i)
        (i < 2 + n ? searchText : text) += kAlphabet[data[i] % kLetters];
    // Starts from 3 before the text to 3 past its end, inside a character too.
    qsizetype pos = qsizetype(data[0] % (text.size() + 7)) - 3;

    for (int scans = 0;; ++scans) {
        FUZZ_CHECK(scans <= text.size() + 1);
        const qsizetype before = pos;
        const qsizetype expected = plainSearch(text, searchText, before);
        const bool found = search::forwardScan(text, searchText, pos);
        FUZZ_CHECK(found == (expected >= 0));
        if (!found) {
            FUZZ_CHECK(pos == std::max(before, text.size()));
            break;
        }
        FUZZ_CHECK(pos == expected + searchText.size());
        for (qsizetype j = 0; j < searchText.size(); ++j)
            FUZZ_CHECK(search::charMatches(text[expected + j], searchText[j]));
        FUZZ_CHECK(!text[expected].isLowSurrogate());
        FUZZ_CHECK(!text[pos - 1].isHighSurrogate());
        FUZZ_CHECK(boundaryAt(text, expected) && boundaryAt(text, pos));
    }
    return 0;
}
