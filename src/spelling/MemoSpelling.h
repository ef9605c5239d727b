#pragma once
// Underlines the unknown words of a memo as it is typed into, with the red wavy underline of
// spelling mistakes. The underlines are formats of the memo's layout only: its document's text,
// and so whatever is saved, printed or mailed, never changes.
//
// No keystroke waits for a whole memo to be checked. Each line keeps what was found in it; the
// line being typed in is checked at once, every other line that needs it is checked later on the
// event loop, in slices of a few milliseconds: the lines in view first, then the rest from the
// top. A large recipe thus shows its underlines in view at once and the rest soon after.
//
// The words underlined are marks of the memo's text ("invalid:spelling") that its accessible
// text tells a screen reader: a word is told as misspelled once it shows as misspelled.

#include "platform/TextMarks.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>

class QPlainTextEdit;

namespace spelling {

class Speller;
struct WordSpan;

class MemoSpelling : public QSyntaxHighlighter, public platform::TextMarks
{
    Q_OBJECT
    Q_INTERFACES(platform::TextMarks)
public:
    MemoSpelling(QPlainTextEdit& memo, Speller& speller);

    // The language the memo is checked in; every line is checked again in a new one.
    void setLanguage(const QString& language);
    QString language() const { return language_; }

    // Whether some line still waits to be checked.
    bool pending() const { return next_ >= 0; }

    // The unknown words of the text, in the memo's language.
    QList<WordSpan> unknownWords(QStringView text) const;

    // The words the line underlines now, as "invalid:spelling".
    QList<platform::TextMark> marksOfLine(int line) const override;

protected:
    void highlightBlock(const QString& text) override;

private:
    // Every line is out of date: its findings are of other words or another language.
    void invalidate();
    void schedule(int blockNumber);
    void checkSome();
    // Checks the line when its findings are out of date; true when it was checked.
    bool refresh(QTextBlock block);
    // Underlines these words of the line, and nothing else.
    void show(QTextBlock block, const QList<WordSpan>& unknown);
    quint64 stamp() const;

    QPlainTextEdit& memo_;
    QPointer<Speller> speller_;
    QString language_;
    quint64 languageGeneration_ = 0;
    int next_ = -1; // the first line that may wait to be checked; -1 when none does
    QTimer slice_;
    QTextCharFormat mistake_; // the underline of an unknown word
};

} // namespace spelling
