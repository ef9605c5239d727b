#pragma once
// A multi-line text field whose text is seen with CR LF line breaks, each counted as two
// characters: text(), selections and replacements all speak in offsets of that text (UTF-16
// code units, so a character beyond U+FFFF counts two as well). An offset inside a line break or
// inside such a character stands for the place before it, so a selection never splits one. Like
// a FieldEdit it takes from the user only what a field can hold (FieldText.h) and says so in the
// status bar when it leaves something out; Tab moves the focus on instead of typing a tab.

#include "platform/FieldText.h"

#include <QPlainTextEdit>

namespace platform {

class Memo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    // The whole text with CR LF line breaks.
    QString text() const;
    // Takes the text whole; CR LF, a lone CR and a lone LF each make a line break.
    void setText(const QString& text);
    bool isEmpty() const;

    // Selects `length` characters from `offset`, both in the CR LF text, and scrolls the caret
    // into view.
    void select(qsizetype offset, qsizetype length);
    QString selectedText() const;
    // Replaces the selection with `text` as one undo step, after the edits before it; the caret
    // ends directly after the inserted text.
    void replaceSelection(const QString& text);

    // The CR LF offset of the selection's start and its length in CR LF characters.
    qsizetype selectionStart() const;
    qsizetype selectionLength() const;

    void setPassSelectAll(bool pass) { passSelectAll_ = pass; }

    void setChars(FieldChars chars) { chars_ = chars; }
    FieldChars chars() const { return chars_; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int documentPosition(qsizetype offset) const;
    qsizetype crlfOffset(int position) const;
    // What the user's input keeps, and whether something was left out (then said so).
    QString kept(const QString& text);
    bool passSelectAll_ = false;
    FieldChars chars_ = FieldChars::Any;
    // The CR LF text, kept until the next edit: large recipes are compared, saved and searched
    // without converting the whole document again each time.
    mutable QString text_;
    mutable bool textValid_ = false;
};

// Converts text as Qt's text document gives it (U+2029 or U+2028 between lines, or LF) to
// CR LF text.
QString toCrLf(QStringView text);

} // namespace platform
