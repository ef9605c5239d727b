#include "search/Scan.h"

#include <algorithm>
#include <vector>

namespace search {
namespace {

char16_t fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace

bool forwardScan(QStringView text, QStringView searchText, qsizetype& pos)
{
    const qsizetype length = text.size();
    const qsizetype n = searchText.size();
    if (pos < 0)
        pos = 0;
    if (n == 0 || pos >= length || length - pos < n) {
        pos = std::max(pos, length);
        return false;
    }

    // Knuth-Morris-Pratt over the folded characters: the same first occurrence that trying
    // each candidate in turn would find, without going back over the text.
    std::vector<char16_t> pattern(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        pattern[size_t(i)] = fold(searchText[i].unicode());
    std::vector<qsizetype> border(static_cast<size_t>(n), 0);
    for (qsizetype i = 1, k = 0; i < n; ++i) {
        while (k > 0 && pattern[size_t(i)] != pattern[size_t(k)])
            k = border[size_t(k - 1)];
        if (pattern[size_t(i)] == pattern[size_t(k)])
            ++k;
        border[size_t(i)] = k;
    }

    const char16_t* t = text.utf16();
    const char16_t first = pattern[0];
    qsizetype k = 0;
    for (qsizetype i = pos; i < length; ++i) {
        const char16_t c = fold(t[i]);
        if (k == 0) {
            if (c != first)
                continue;
        } else {
            while (k > 0 && c != pattern[size_t(k)])
                k = border[size_t(k - 1)];
            if (k == 0 && c != first)
                continue;
        }
        if (++k == n) {
            pos = i + 1;
            return true;
        }
    }
    pos = length;
    return false;
}

} // namespace search
