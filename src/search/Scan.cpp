#include "search/Scan.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>
#include <vector>

namespace search {
namespace {

char16_t fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Where what a user sees as one character (a letter and its combining marks, an emoji sequence,
// a flag) begins and ends. Between two ASCII characters other than CR and LF there always is such
// a boundary, so a place is judged on the stretch between the nearest two of those around it;
// only where none lies near is the whole text looked at, once.
class CharacterBoundaries
{
public:
    explicit CharacterBoundaries(QStringView text) : text_(text) {}

    bool at(qsizetype p)
    {
        if (p <= 0 || p >= text_.size() || plainBetween(p))
            return true;
        if (whole_)
            return wholeAt(p);
        qsizetype from = p - 1;
        while (from > 0 && p - from < kReach && !plainBetween(from))
            --from;
        qsizetype to = p + 1;
        while (to < text_.size() && to - p < kReach && !plainBetween(to))
            ++to;
        if ((from == 0 || plainBetween(from)) && (to == text_.size() || plainBetween(to))) {
            QTextBoundaryFinder near(QTextBoundaryFinder::Grapheme, text_.mid(from, to - from));
            near.setPosition(p - from);
            return near.isAtBoundary();
        }
        whole_.emplace(QTextBoundaryFinder::Grapheme, text_);
        return wholeAt(p);
    }

private:
    static constexpr qsizetype kReach = 1024;

    bool wholeAt(qsizetype p)
    {
        whole_->setPosition(p);
        return whole_->isAtBoundary();
    }

    // Whether the characters on both sides of `p` are ASCII and not a CR LF pair.
    bool plainBetween(qsizetype p) const
    {
        const char16_t before = text_[p - 1].unicode();
        const char16_t after = text_[p].unicode();
        return before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n');
    }

    QStringView text_;
    std::optional<QTextBoundaryFinder> whole_;
};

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
    CharacterBoundaries boundaries(text);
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
            // A match never splits a character as a user sees it; else the next occurrence,
            // which may overlap this one, is tried.
            if (boundaries.at(i + 1 - n) && boundaries.at(i + 1)) {
                pos = i + 1;
                return true;
            }
            k = border[size_t(n - 1)];
        }
    }
    pos = length;
    return false;
}

} // namespace search
