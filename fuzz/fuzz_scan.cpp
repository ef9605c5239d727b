// The forward scan against the plainest search there is: try every start position in turn and
// compare character by character. The first scan starts where the input says (before the text,
// inside it or past its end); then, like Search Again, each scan goes on where the last left
// off until nothing more is found, and the two must agree on every match and every position.
//
// Input: a byte for the start, a byte for the search text's length, then the characters, each
// byte picking one from a small alphabet of letters that fold, neighbours that do not ('@'/'`',
// '['/'{', 'É'/'é') and line breaks, so that matches and near matches are common.

#include "Check.h"

#include "search/Scan.h"

namespace {

constexpr char16_t kAlphabet[16] = {u'a', u'b', u'c', u'A', u'B',  u'C',  u'@', u'`',
                                    u'[', u'{', u'É', u'é', u'\r', u'\n', u'a', 0x0101};

bool same(char16_t t, char16_t s)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c; };
    return lower(t) == lower(s);
}

// The reference: the first match starting at `pos` or later, or -1.
qsizetype plainSearch(const QString& text, const QString& searchText, qsizetype pos)
{
    if (searchText.isEmpty())
        return -1;
    for (qsizetype i = std::max<qsizetype>(pos, 0); i + searchText.size() <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < searchText.size() && same(text[i + j].unicode(), searchText[j].unicode()))
            ++j;
        if (j == searchText.size())
            return i;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    QString chars;
    for (size_t i = 2; i < size; ++i)
        chars += QChar(kAlphabet[data[i] % 16]);
    const qsizetype n = std::min<qsizetype>(data[1] % 8, chars.size());
    const QString searchText = chars.left(n);
    const QString text = chars.mid(n);
    // Starts from 3 before the text to 3 past its end.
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
    }
    return 0;
}
