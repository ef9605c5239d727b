/*
 * Gives screen readers the text, caret, selection, attributes and editing of Memo and FieldEdit
 * through Qt's accessibility interfaces. textAccessible picks the class for a widget; the two
 * classes keep no state of their own and ask the widget at each call. Offsets count QChars from
 * the start of the whole text, and -2 stands for the caret in the attribute and boundary queries.
 * Attributes come from a TextMarks object, whose marks for one line attributesAt turns into runs.
 * Edits pass through replaceText in each class, except that the memo's setText works on the
 * document itself.
 */
#include "platform/TextAccessible.h"

#include "platform/FieldEdit.h"
#include "platform/FieldText.h"
#include "platform/Memo.h"
#include "platform/TextMarks.h"

#include <QAccessibleWidget>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace platform {

// Searches the field's direct children first and, for a QPlainTextEdit, those of its document
// after that. The first TextMarks met is the one used; null means that there are no marks to tell
// of, which the callers treat as an empty list.
const TextMarks* textMarksOf(const QObject* field)
{
    const auto among = [](const QObject* owner) -> const TextMarks* {
        for (const QObject* child : owner->children()) {
            if (const auto* marks = qobject_cast<const TextMarks*>(child))
                return marks;
        }
        return nullptr;
    };
    if (!field)
        return nullptr;
    if (const TextMarks* marks = among(field))
        return marks;
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field))
        return among(memo->document());
    return nullptr;
}

// The marks must be sorted by start and must not overlap, since the first one that begins after
// the offset ends the search. With a line length of 20 and marks at 3 (length 4) and 10 (length
// 2), offset 1 gives the bare run 0 to 3, offset 5 gives 3 to 7 with the first mark's attributes,
// offset 8 gives the bare run 7 to 10, and offset 15 gives 12 to 20.
QString attributesAt(const QList<TextMark>& marks, int lineLength, int offset, int* start, int* end)
{
    int before = 0; // where the run without attributes begins
    for (const TextMark& m : marks) {
        if (offset < m.start) {
            *start = before;
            *end = m.start;
            return {};
        }
        if (offset < m.start + m.length) {
            *start = m.start;
            *end = m.start + m.length;
            return m.attributes;
        }
        // If this mark reaches past the line, the std::max after the loop keeps the last run from
        // ending before it starts.
        before = m.start + m.length;
    }
    *start = before;
    *end = std::max(before, lineLength);
    return {};
}

namespace {

// Where a screen reader asks at the caret (-2) or at the end (-1, or the length itself, after
// the last character typed), the character there is meant: the last one at the end.
int attributeOffset(int offset, int caret, int length)
{
    // The caret is put in first so that a caret at the end also passes the second step: in a text
    // of 5 with the caret at 5, the offsets -2, -1 and 5 all become 4. In an empty text the result
    // is -1, which the callers refuse.
    if (offset == -2)
        offset = caret;
    if (offset == -1 || offset == length)
        offset = length - 1;
    return offset;
}

// Both the memo and the field say they are editable text whose text can be selected and
// changed by a screen reader.
class TextAccessibleBase : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    // The result is a void pointer, so the cast to the exact base has to happen here: the bases
    // lie at different addresses within the object, and a bare `this` would be read as the wrong
    // one.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // These widgets hold one selection at a time, so adding one replaces what was selected.
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }

    // Hides QAccessibleWidget's text(Text) beside the text interface's text(int, int).
    using QAccessibleWidget::text;
};

// Offsets are positions in the QTextDocument, where a paragraph break counts as one character,
// just as the '\n' does in the text given out. Reading and replacing text use a cursor of their
// own, so the user's selection is not used for the work; only the methods that set the caret or
// the selection hand a cursor back to the memo.
class MemoAccessible final : public TextAccessibleBase
{
public:
    explicit MemoAccessible(Memo* memo) : TextAccessibleBase(memo, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return memo()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // Read-only binds what the user does in the widget, not a QTextCursor on its document, so
        // the edit would go through without this check. replaceText needs it for the same reason.
        if (memo()->isReadOnly())
            return;
        // Replacing the selected document through a cursor can be undone, whereas setPlainText
        // would clear the undo history.
        QTextCursor c(memo()->document());
        c.select(QTextCursor::Document);
        c.insertText(kept(text));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        if (memo()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // selectionStart is the smaller position whichever way the selection was made, so the two
        // offsets come out in text order.
        const QTextCursor c = memo()->textCursor();
        if (selectionIndex != 0 || !c.hasSelection())
            return;
        *startOffset = c.selectionStart();
        *endOffset = c.selectionEnd();
    }

    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        // textCursor returns a copy; the memo changes only when setTextCursor gives it back.
        QTextCursor c = memo()->textCursor();
        c.clearSelection();
        memo()->setTextCursor(c);
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor c = memo()->textCursor();
        // The first call sets the anchor and the second the caret, so the caret ends up at
        // endOffset even when that is the smaller of the two.
        c.setPosition(clamped(startOffset));
        c.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        memo()->setTextCursor(c);
    }

    int cursorPosition() const override { return memo()->textCursor().position(); }

    void setCursorPosition(int position) override
    {
        QTextCursor c = memo()->textCursor();
        c.setPosition(clamped(position));
        memo()->setTextCursor(c);
    }

    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        // Offsets outside the text are cut to it: in a text of 5, asking for 3 to 99 gives the
        // characters 3 and 4. selectedText marks paragraph breaks with U+2029; each is swapped for
        // one '\n', so the offsets still fit.
        QTextCursor c(memo()->document());
        c.setPosition(clamped(startOffset));
        c.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        return c.selectedText().replace(QChar(QChar::ParagraphSeparator), u'\n');
    }

    // QTextDocument also counts a closing paragraph separator, even in an empty document, so an
    // empty memo comes to 0 here.
    int characterCount() const override { return memo()->document()->characterCount() - 1; }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        offset = caretOr(offset);
        if (offset < 0 || offset > characterCount())
            return {};
        // Finds the run that holds the offset, then the run that holds the position just before
        // it. By paragraph in "one\ntwo", offset 5 lies in 4 to 7; position 3 then leads to 0 to
        // 3, which is "one". A first run that starts at 0 has nothing before it.
        const auto here = boundaries(offset, type);
        if (here.first <= 0)
            return {};
        return answer(boundaries(here.first - 1, type), startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        offset = caretOr(offset);
        if (offset < 0 || offset > characterCount())
            return {};
        const auto here = boundaries(offset, type);
        if (here.second >= characterCount())
            return {};
        return answer(boundaries(here.second, type), startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        offset = caretOr(offset);
        // No character stands at the very end, so that offset is refused here. textBeforeOffset
        // takes it, and for single characters then gives the last one.
        if (offset < 0 || offset >= characterCount())
            return {};
        return answer(boundaries(offset, type), startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        // At or past the end, text clamps both offsets to the same place, so ch is empty and there
        // is no rectangle.
        const QString ch = text(offset, offset + 1);
        if (offset < 0 || ch.isEmpty())
            return {};
        QTextCursor c(memo()->document());
        c.setPosition(offset);
        // cursorRect describes the caret, in viewport coordinates: its width is replaced by the
        // character's, and its corner is moved to screen coordinates.
        QRect r = memo()->cursorRect(c);
        r.setWidth(memo()->fontMetrics().horizontalAdvance(ch));
        r.moveTopLeft(memo()->viewport()->mapToGlobal(r.topLeft()));
        return r;
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint at = memo()->viewport()->mapFromGlobal(point);
        // cursorForPosition would find a position for a point outside as well, so such a point is
        // turned away first.
        if (!memo()->viewport()->rect().contains(at))
            return -1;
        return memo()->cursorForPosition(at).position();
    }

    void scrollToSubstring(int, int) override {}

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const int length = characterCount();
        offset = attributeOffset(offset, cursorPosition(), length);
        if (offset < 0 || offset > length) {
            *startOffset = *endOffset = -1;
            return {};
        }
        // Marks are kept by line and count from its start, so the offset is made relative to the
        // block and the run is moved back afterwards. In a block that starts at 10, offset 14
        // becomes 4, and a mark from 3 to 6 is reported as 13 to 16.
        const QTextBlock block = memo()->document()->findBlock(offset);
        const TextMarks* marks = textMarksOf(memo());
        int start = 0, end = 0;
        // block.length() includes the paragraph separator, so a bare run closing the last line
        // would end one past the text; the std::min below cuts it back.
        const QString found =
            attributesAt(marks ? marks->marksOfLine(block.blockNumber()) : QList<TextMark>(),
                         block.length(), offset - block.position(), &start, &end);
        *startOffset = block.position() + start;
        *endOffset = std::min(block.position() + end, length);
        return found;
    }

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, {});
    }

    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

    // insertText replaces what the cursor has selected, so one method serves three requests: equal
    // offsets insert, an empty text deletes, and the rest replaces.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (memo()->isReadOnly())
            return;
        QTextCursor c(memo()->document());
        c.setPosition(clamped(startOffset));
        c.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        c.insertText(kept(text));
    }

private:
    // The cast holds because the constructor accepts nothing but a Memo.
    Memo* memo() const { return static_cast<Memo*>(widget()); }

    // QTextCursor::setPosition ignores a position outside the document and leaves the cursor where
    // it was, so offsets are brought into range first. The upper bound is included: it is the
    // place after the last character.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    int caretOr(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    // What a screen reader puts in is held to what the memo takes from the user.
    QString kept(const QString& text) const { return keptText(text, memo()->chars(), false); }

    QString answer(std::pair<int, int> run, int* startOffset, int* endOffset) const
    {
        *startOffset = run.first;
        *endOffset = run.second;
        return text(run.first, run.second);
    }

    // The run of the kind asked for that holds `offset`: a character, a word, a sentence, a line
    // as it shows (wrapped lines are lines), a line of the text, or the whole text.
    std::pair<int, int> boundaries(int offset, QAccessible::TextBoundaryType type) const
    {
        QTextCursor c(memo()->document());
        c.setPosition(clamped(offset));
        // One cursor makes both moves, so the end is sought from the start of the run and not from
        // the offset.
        const auto between = [&c](QTextCursor::MoveOperation from, QTextCursor::MoveOperation to) {
            c.movePosition(from);
            const int first = c.position();
            c.movePosition(to);
            return std::pair{first, c.position()};
        };
        switch (type) {
        case QAccessible::CharBoundary: {
            // NextCharacter passes a surrogate pair in one step, so this run may be two QChars
            // long. At the end of the text the cursor cannot move and the run is empty.
            const int first = c.position();
            c.movePosition(QTextCursor::NextCharacter);
            return {first, c.position()};
        }
        case QAccessible::WordBoundary:
            return between(QTextCursor::StartOfWord, QTextCursor::EndOfWord);
        case QAccessible::SentenceBoundary: {
            // Sentences are sought within one paragraph. The finder counts from the start of
            // lineText, so line.first is taken off before the search and added to the result: for
            // "Hi. Yes." starting at 10, offset 15 becomes 5, lies between the boundaries 4 and 8,
            // and gives 14 to 18.
            const auto line = between(QTextCursor::StartOfBlock, QTextCursor::EndOfBlock);
            const QString lineText = text(line.first, line.second);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, lineText);
            finder.setPosition(offset - line.first);
            int from = offset - line.first;
            // An offset that already begins a sentence stays as it is, since toPreviousBoundary
            // would go back to the sentence before.
            if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                from = finder.toPreviousBoundary();
            finder.setPosition(offset - line.first);
            const int to = finder.toNextBoundary();
            // Either search gives -1 when it finds no boundary; the paragraph's own start or end
            // is used then.
            return {line.first + std::max(from, 0), to < 0 ? line.second : line.first + to};
        }
        case QAccessible::LineBoundary:
            return between(QTextCursor::StartOfLine, QTextCursor::EndOfLine);
        case QAccessible::ParagraphBoundary:
            return between(QTextCursor::StartOfBlock, QTextCursor::EndOfBlock);
        case QAccessible::NoBoundary:
            break;
        }
        return {0, characterCount()};
    }
};

// Speaks for a single line of text. In an echo mode other than Normal the characters are withheld:
// the range and boundary queries give nothing, no marks are used, and the value is asterisks or is
// left to QAccessibleWidget.
class FieldAccessible final : public TextAccessibleBase
{
public:
    explicit FieldAccessible(FieldEdit* field)
        : TextAccessibleBase(field, QAccessible::EditableText)
    {}

    QString text(QAccessible::Text t) const override
    {
        QString s;
        if (t == QAccessible::Value) {
            if (field()->echoMode() == QLineEdit::Normal)
                s = field()->text();
            else if (field()->echoMode() != QLineEdit::NoEcho)
                s = QString(field()->text().size(), u'*');
        }
        // Serves the other kinds of text as well as a value that came out empty. A description
        // still empty after this is filled from the placeholder.
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
        if (s.isEmpty() && t == QAccessible::Description)
            s = field()->placeholderText();
        return s;
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // Going through replaceText brings its read-only check and keeps the change undoable,
        // whereas QLineEdit::setText would clear the undo history.
        replaceText(0, characterCount(), text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (field()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        if (field()->echoMode() != QLineEdit::Normal)
            s.passwordEdit = true;
        s.selectableText = true;
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // With nothing selected, selectionStart and selectionEnd would give -1; returning here
        // keeps the zeros.
        if (selectionIndex != 0 || !field()->hasSelectedText())
            return;
        *startOffset = field()->selectionStart();
        *endOffset = field()->selectionEnd();
    }

    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        // QLineEdit takes a start and a length. Offsets 5 and 2 become start 5 and length -3,
        // which selects the same characters backwards and leaves the caret at 2.
        const int from = clamped(startOffset);
        field()->setSelection(from, clamped(endOffset) - from);
    }

    int cursorPosition() const override { return field()->cursorPosition(); }

    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        // characterRect relies on this answer too: with the echo mode not Normal it gets an empty
        // string and gives no rectangle.
        if (startOffset > endOffset || field()->echoMode() != QLineEdit::Normal)
            return {};
        return field()->text().mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return int(field()->text().size()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        // hidden also sets both offsets to -1, so the caller can return at once. Otherwise Qt's
        // own search does the work, using this class's text and characterCount; the caret offset
        // is resolved before it is called.
        if (hidden(startOffset, endOffset))
            return {};
        return QAccessibleTextInterface::textBeforeOffset(caretOr(offset), type, startOffset,
                                                          endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        if (hidden(startOffset, endOffset))
            return {};
        return QAccessibleTextInterface::textAfterOffset(caretOr(offset), type, startOffset,
                                                         endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        if (hidden(startOffset, endOffset))
            return {};
        return QAccessibleTextInterface::textAtOffset(caretOr(offset), type, startOffset,
                                                      endOffset);
    }

    // Measured from the caret, which the field places (in the middle of the rectangle it gives
    // for the caret): the text before the character and before the caret differ by what lies
    // between them.
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        if (offset < 0 || ch.isEmpty())
            return {};
        const QFontMetrics metrics = field()->fontMetrics();
        const QString all = field()->text();
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // With the caret's middle at 50, text 30 wide before the caret and 50 wide before the
        // character, the character starts at 50 + 50 - 30 = 70. One to the left of the caret gets
        // a negative difference. Scrolling needs no term of its own, as the caret's rectangle
        // already reflects it.
        const int x = (caret.left() + caret.right() + 1) / 2 +
                      metrics.horizontalAdvance(all.left(offset)) -
                      metrics.horizontalAdvance(all.left(field()->cursorPosition()));
        QRect r(x, caret.top(), metrics.horizontalAdvance(ch), metrics.height());
        r.moveTopLeft(field()->mapToGlobal(r.topLeft()));
        return r;
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // A line edit keeps its caret in view, so a place is shown by moving the caret there. The
        // start is set last and is where the caret stays.
        field()->setCursorPosition(endIndex);
        field()->setCursorPosition(startIndex);
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const int length = characterCount();
        offset = attributeOffset(offset, cursorPosition(), length);
        if (offset < 0 || offset > length) {
            *startOffset = *endOffset = -1;
            return {};
        }
        const TextMarks* marks =
            field()->echoMode() == QLineEdit::Normal ? textMarksOf(field()) : nullptr;
        return attributesAt(marks ? marks->marksOfLine(0) : QList<TextMark>(), length, offset,
                            startOffset, endOffset);
    }

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, {});
    }

    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

    // As the user's own input: the field's rules and its undo apply.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (field()->isReadOnly())
            return;
        // insert replaces the selected text, so the range is selected first; equal offsets select
        // nothing and just place the caret. Unlike in the memo, this uses the field's own caret
        // and selection.
        const int from = clamped(startOffset);
        field()->setSelection(from, clamped(endOffset) - from);
        field()->insert(text);
    }

private:
    FieldEdit* field() const { return static_cast<FieldEdit*>(widget()); }

    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    int caretOr(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    // A password's text is never told.
    bool hidden(int* startOffset, int* endOffset) const
    {
        if (field()->echoMode() == QLineEdit::Normal)
            return false;
        *startOffset = *endOffset = -1;
        return true;
    }
};

} // namespace

// Has the form of a QAccessible factory, where null means that the object is left to others. The
// name is compared with the full class name from the meta-object, namespace included, and the
// static_cast rests on className being the class of `object` or one of its bases. The caller
// receives a new interface.
QAccessibleInterface* textAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(Memo::staticMetaObject.className()))
        return new MemoAccessible(static_cast<Memo*>(object));
    if (className == QLatin1String(FieldEdit::staticMetaObject.className()))
        return new FieldAccessible(static_cast<FieldEdit*>(object));
    return nullptr;
}

} // namespace platform
