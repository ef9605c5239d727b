#include "spelling/Words.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace spelling {
namespace {

// Scripts written without blanks between words, which a dictionary of words cannot check.
bool isUnspaced(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

bool isCheckable(QStringView word)
{
    bool letter = false;
    for (const char32_t c : word.toUcs4()) {
        if (QChar::isDigit(c) || isUnspaced(c))
            return false;
        letter = letter || QChar::isLetter(c);
    }
    return letter;
}

// A run of text between blanks that is an address or a name of a file rather than words:
// ann@example.org, www.example.org, e.g., notes_2.txt.
bool isAddress(QStringView run)
{
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar c = run[i];
        if (c == u'@' || c == u'_' || c == u'/' || c == u'\\')
            return true;
        if (c == u'.' && i + 1 < run.size() && run[i + 1].isLetterOrNumber())
            return true;
    }
    return false;
}

} // namespace

QList<WordSpan> wordsOf(QStringView text)
{
    QList<WordSpan> out;
    // The finder keeps a pointer to the text: the copy lives as long as it does.
    const QString copy = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, copy);
    // Where the run of text between blanks that holds the position ends, and whether it is an
    // address.
    qsizetype runEnd = -1;
    bool address = false;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (start >= runEnd) {
            qsizetype runStart = start;
            while (runStart < copy.size() && copy[runStart].isSpace())
                ++runStart;
            runEnd = runStart;
            while (runEnd < copy.size() && !copy[runEnd].isSpace())
                ++runEnd;
            address = isAddress(QStringView(copy).sliced(runStart, runEnd - runStart));
        }
        const QStringView word = QStringView(copy).sliced(start, end - start);
        if (!address && isCheckable(word))
            out.append({int(start), int(end - start)});
        start = end;
    }
    return out;
}

std::optional<WordSpan> wordAt(QStringView text, int position)
{
    for (const WordSpan& w : wordsOf(text)) {
        if (position >= w.start && position <= w.start + w.length)
            return w;
    }
    return std::nullopt;
}

QList<platform::TextMark> spellingMarks(const QList<WordSpan>& words)
{
    QList<platform::TextMark> marks;
    marks.reserve(words.size());
    for (const WordSpan& w : words)
        marks.append({w.start, w.length, QStringLiteral("invalid:spelling;")});
    return marks;
}

} // namespace spelling
