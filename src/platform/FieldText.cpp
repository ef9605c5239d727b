/*
 * Filters and measures the text of input fields and reports to the status bar. keptText goes
 * through the text once, keeping or dropping each character and shifting a cursor position to
 * match. The counting functions differ in their unit: grapheme clusters for what a user sees, code
 * points for what the text holds. Status texts travel as status-tip events sent to the widget
 * concerned, so the hint code knows whose text is showing.
 */
#include "platform/FieldText.h"

#include "platform/Hints.h"
#include "platform/ansi.h"

#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QTextBoundaryFinder>
#include <QWidget>

namespace platform {

bool disguisesText(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString keptText(QStringView text, FieldChars chars, bool oneLine, int* cursor)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // Counted apart from *cursor, because every drop is compared with the original position. With
    // "a", a line break and "b", oneLine set and cursor 2, the break at 1 is dropped and the
    // cursor becomes 1, still before the b.
    int moved = cursor ? *cursor : 0;
    const auto drop = [&](qsizetype at) {
        if (cursor && at < *cursor)
            --moved;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            // A character beyond U+FFFF, none of which Windows-1252 has.
            if (chars == FieldChars::Any) {
                out.append(c);
                out.append(text[i + 1]);
            } else {
                drop(i);
                drop(i + 1);
            }
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        // A surrogate that gets here has no partner, since whole pairs were handled above.
        const bool keep = u != 0 && u != 26 && !c.isSurrogate() &&
                          !(oneLine && (u == u'\r' || u == u'\n' || disguisesText(u))) &&
                          (chars == FieldChars::Any || ansi::representable(c));
        if (keep)
            out.append(c);
        else
            drop(i);
    }
    if (cursor)
        *cursor = moved;
    return out;
}

qsizetype visibleLength(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype count = 0;
    // The finder starts at 0 and gives -1 past the end, so empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString firstCharacters(QStringView text, qsizetype n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype end = 0;
    for (qsizetype count = 0; count < n; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        // Moves only to a real boundary: no cluster is cut, and a text with fewer than n comes
        // back whole.
        end = next;
    }
    return text.left(end).toString();
}

qsizetype codePoints(QStringView text)
{
    // Starts from the UTF-16 length and takes one off for each pair: a letter and one pair are 3
    // units, so 2.
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

QString leftOutText()
{
    return QStringLiteral("Characters that this field cannot hold were left out");
}

QString limitText(int limit)
{
    return QStringLiteral("This field holds at most %1 characters").arg(limit);
}

void showStatus(QWidget* from, const QString& text)
{
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(from, &tip);
}

void clearStatus(QWidget* from)
{
    if (hints::showsHintOf(from))
        showStatus(from, QString());
}

} // namespace platform
