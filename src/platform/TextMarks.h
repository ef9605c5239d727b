#pragma once
// What a text field's text is marked with besides its characters, for a screen reader to tell:
// the unknown words that spelling underlines, for one. An object that marks a field's text (a
// child of the field, or of a memo's document) implements TextMarks, and the field's accessible
// text (TextAccessible.h) reports each mark as a run of text attributes.

#include <QList>
#include <QObject>
#include <QString>

namespace platform {

struct TextMark
{
    int start = 0;  // in the line, in UTF-16 code units
    int length = 0; // the same
    // "name:value;" pairs, as text attributes are written: "invalid:spelling;".
    QString attributes;
    bool operator==(const TextMark&) const = default;
};

class TextMarks
{
public:
    virtual ~TextMarks() = default;
    // The marks of one line of the text, in order and none overlapping: a memo's line by its
    // number from 0, a one-line field's line as 0.
    virtual QList<TextMark> marksOfLine(int line) const = 0;
};

// The object that marks the text of `field` (a QLineEdit or a QPlainTextEdit), if any.
const TextMarks* textMarksOf(const QObject* field);

} // namespace platform

Q_DECLARE_INTERFACE(platform::TextMarks, "org.marjolet.TextMarks")
