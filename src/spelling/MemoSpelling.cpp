#include "spelling/MemoSpelling.h"

#include "spelling/Speller.h"
#include "spelling/Words.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextLayout>

namespace spelling {
namespace {

// How long one slice of checking may keep the event loop: well under a frame.
constexpr qint64 kSliceNanoseconds = 4'000'000;

// What was found in one line, and for which text and words known.
struct LineFindings : QTextBlockUserData
{
    quint64 stamp = 0;
    size_t textHash = 0;
    QList<WordSpan> unknown;
    QList<WordSpan> shown; // what the line's formats underline now
};

LineFindings* findingsOf(const QTextBlock& block)
{
    return static_cast<LineFindings*>(block.userData());
}

QTextCharFormat mistakeFormat()
{
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    f.setUnderlineColor(Qt::red);
    return f;
}

} // namespace

MemoSpelling::MemoSpelling(QPlainTextEdit& memo, Speller& speller)
    : QSyntaxHighlighter(memo.document()), memo_(memo), speller_(&speller),
      mistake_(mistakeFormat())
{
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &MemoSpelling::checkSome);
    connect(&speller, &Speller::changed, this, &MemoSpelling::invalidate);
    // Lines scrolled into view are checked before the rest.
    connect(memo.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (pending())
            slice_.start();
    });
}

void MemoSpelling::setLanguage(const QString& language)
{
    if (language == language_)
        return;
    language_ = language;
    invalidate();
}

void MemoSpelling::invalidate()
{
    ++languageGeneration_;
    if (speller_ && speller_->hasDictionaries()) {
        schedule(0);
    } else {
        // No dictionary any more: every underline goes.
        next_ = -1;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            show(b, {});
    }
}

quint64 MemoSpelling::stamp() const
{
    return (speller_ ? speller_->generation() : 0) << 32 ^ languageGeneration_;
}

void MemoSpelling::schedule(int blockNumber)
{
    if (next_ < 0 || blockNumber < next_)
        next_ = blockNumber;
    if (!slice_.isActive())
        slice_.start();
}

QList<WordSpan> MemoSpelling::unknownWords(QStringView text) const
{
    QList<WordSpan> out;
    if (!speller_ || !speller_->hasDictionaries())
        return out;
    for (const WordSpan& w : wordsOf(text)) {
        if (!speller_->knows(language_, text.sliced(w.start, w.length)))
            out.append(w);
    }
    return out;
}

QList<platform::TextMark> MemoSpelling::marksOfLine(int line) const
{
    const LineFindings* found = findingsOf(document()->findBlockByNumber(line));
    return found ? spellingMarks(found->shown) : QList<platform::TextMark>();
}

void MemoSpelling::highlightBlock(const QString& text)
{
    if (!speller_ || !speller_->hasDictionaries())
        return;
    auto* found = static_cast<LineFindings*>(currentBlockUserData());
    const size_t hash = qHash(text);
    const bool fresh = found && found->stamp == stamp() && found->textHash == hash;
    if (!fresh && currentBlock() == memo_.textCursor().block()) {
        // The line being typed in: checked now, so the user sees the word just typed.
        if (!found) {
            found = new LineFindings;
            setCurrentBlockUserData(found);
        }
        found->stamp = stamp();
        found->textHash = hash;
        found->unknown = unknownWords(text);
    } else if (!fresh) {
        if (found)
            found->shown.clear();
        schedule(currentBlock().blockNumber());
        return;
    }
    for (const WordSpan& w : found->unknown)
        setFormat(w.start, w.length, mistake_);
    found->shown = found->unknown;
}

bool MemoSpelling::refresh(QTextBlock block)
{
    LineFindings* found = findingsOf(block);
    const QString text = block.text();
    const size_t hash = qHash(text);
    if (found && found->stamp == stamp() && found->textHash == hash)
        return false;
    QList<WordSpan> unknown = unknownWords(text);
    if (!found) {
        found = new LineFindings;
        block.setUserData(found);
    }
    found->stamp = stamp();
    found->textHash = hash;
    found->unknown = std::move(unknown);
    show(block, found->unknown);
    return true;
}

void MemoSpelling::show(QTextBlock block, const QList<WordSpan>& unknown)
{
    LineFindings* found = findingsOf(block);
    const QList<WordSpan> shown = found ? found->shown : QList<WordSpan>();
    // A line whose underlines stay as they are is not laid out again, nor one an input method
    // is composing in (its own formats are there; the line is checked again once it commits).
    if (unknown == shown || !block.layout()->preeditAreaText().isEmpty())
        return;
    // The line's formats are set as the highlighter itself sets them, and the line laid out
    // again. Asking the highlighter to do it would tell everyone who watches the memo that its
    // text changed (the recovery of unsaved recipes among them), for each line checked.
    QList<QTextLayout::FormatRange> formats;
    for (const WordSpan& w : unknown)
        formats.append({w.start, w.length, mistake_});
    block.layout()->setFormats(formats);
    document()->markContentsDirty(block.position(), block.length());
    if (found)
        found->shown = unknown;
}

void MemoSpelling::checkSome()
{
    if (next_ < 0)
        return;
    QElapsedTimer clock;
    clock.start();
    QTextDocument* doc = document();
    // The lines in view first.
    const QTextBlock top = memo_.cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock bottom =
        memo_.cursorForPosition(QPoint(0, memo_.viewport()->height())).block();
    for (QTextBlock b = top; b.isValid(); b = b.next()) {
        refresh(b);
        if (b == bottom)
            break;
    }
    // Then the rest, from the first that may wait, for as long as the slice lasts.
    QTextBlock b = doc->findBlockByNumber(next_);
    while (b.isValid() && clock.nsecsElapsed() < kSliceNanoseconds) {
        refresh(b);
        b = b.next();
    }
    next_ = b.isValid() ? b.blockNumber() : -1;
    if (next_ >= 0)
        slice_.start();
}

} // namespace spelling
