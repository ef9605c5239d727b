#pragma once
// What a screen reader reads of the program's own text fields (a Memo, a FieldEdit): their text,
// caret and selections as Qt tells them of any text field, and besides, as text attributes, what
// their text is marked with (TextMarks.h): an unknown word underlined by spelling is a run
// "invalid:spelling", as a screen reader expects a misspelled word to be told.
//
// Offsets are those of the field's text as a screen reader sees it: a memo's line break counts
// one, as in its document.

#include <QString>

class QAccessibleInterface;
class QObject;

namespace platform {

struct TextMark;

// The accessible text of `object` when `className` is that of a Memo or a FieldEdit; none
// otherwise. For the factory of AccessibleRoles.
QAccessibleInterface* textAccessible(const QString& className, QObject* object);

// The attributes of the run of a line's text that holds `offset` (in the line), given the line's
// marks and its length; `start` and `end` get the run's bounds in the line. Outside every mark
// the run has no attributes and reaches from the mark before to the mark after (or the line's
// ends).
QString attributesAt(const QList<TextMark>& marks, int lineLength, int offset, int* start,
                     int* end);

} // namespace platform
