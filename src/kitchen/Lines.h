#pragma once
// The lines of an Ingredients text, broken by CR LF as the recipe window keeps them; a lone CR
// or LF stays inside its line. Views into the text, so that reading many lines allocates nothing.

#include <QStringView>

namespace kitchen {

// Calls `visit(line, last)` with each line in order: a text of n CR LFs has n + 1 lines, the
// last of them empty when the text ends with CR LF.
template <typename Visit> void forEachLine(QStringView text, Visit&& visit)
{
    qsizetype from = 0;
    for (;;) {
        // A search for one character is quicker than one for two.
        qsizetype end = text.indexOf(u'\r', from);
        while (end >= 0 && (end + 1 >= text.size() || text[end + 1] != u'\n'))
            end = text.indexOf(u'\r', end + 1);
        if (end < 0) {
            visit(text.sliced(from), true);
            return;
        }
        visit(text.sliced(from, end - from), false);
        from = end + 2;
    }
}

// The text without blanks at its ends, as QStringView::trimmed gives it; at once for the many
// texts that have none or only spaces there.
inline QStringView trimmedText(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

} // namespace kitchen
