#include "platform/Memo.h"

#include "platform/FieldEdit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {
namespace {

// Whether every line break of the text is CR LF (no lone CR, no lone LF).
bool onlyCrLf(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\r') {
            if (i + 1 == n || p[i + 1] != u'\n')
                return false;
            ++i;
        } else if (p[i] == u'\n') {
            return false;
        }
    }
    return true;
}

} // namespace

QString toCrLf(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'\n' || c == 0x2029 || c == 0x2028) {
            out.append(text.mid(start, i - start));
            out.append(u"\r\n");
            start = i + 1;
        }
    }
    out.append(text.mid(start));
    return out;
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only the field with the focus shows its selection; the others keep theirs unseen, for
    // the commands that work on it.
    QPalette p = palette();
    p.setBrush(QPalette::Inactive, QPalette::Highlight,
               p.brush(QPalette::Inactive, QPalette::Base));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText,
               p.brush(QPalette::Inactive, QPalette::Text));
    setPalette(p);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        textValid_ = false;
        text_.clear();
    });
}

QString Memo::text() const
{
    if (!textValid_) {
        text_ = toCrLf(document()->toRawText());
        textValid_ = true;
    }
    return text_;
}

void Memo::setText(const QString& text)
{
    // The document takes CR LF, a lone CR and a lone LF each as one line break.
    setPlainText(text);
    // When every line break was CR LF already, the CR LF text is the text given.
    if (onlyCrLf(text)) {
        text_ = text;
        textValid_ = true;
    }
}

bool Memo::isEmpty() const
{
    return document()->isEmpty();
}

int Memo::documentPosition(qsizetype offset) const
{
    const QString crlf = text();
    offset = std::clamp<qsizetype>(offset, 0, crlf.size());
    // Each line break before the offset is two characters here and one in the document.
    const auto* p = reinterpret_cast<const char16_t*>(crlf.utf16());
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < offset; ++i)
        breaks += p[i] == u'\n';
    if (offset > 0 && offset < crlf.size()) {
        if (p[offset - 1] == u'\r')
            return int(offset - breaks - 1); // between CR and LF: the end of that line
        if (QChar::isHighSurrogate(p[offset - 1]) && QChar::isLowSurrogate(p[offset]))
            return int(offset - breaks - 1); // inside a character: the place before it
    }
    return int(offset - breaks);
}

qsizetype Memo::crlfOffset(int position) const
{
    const QTextBlock target = document()->findBlock(position);
    return position + target.blockNumber();
}

void Memo::select(qsizetype offset, qsizetype length)
{
    const int start = documentPosition(offset);
    const int end = documentPosition(offset + length);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString Memo::selectedText() const
{
    return toCrLf(textCursor().selectedText());
}

qsizetype Memo::selectionStart() const
{
    return crlfOffset(textCursor().selectionStart());
}

qsizetype Memo::selectionLength() const
{
    const QTextCursor cursor = textCursor();
    return crlfOffset(cursor.selectionEnd()) - crlfOffset(cursor.selectionStart());
}

void Memo::replaceSelection(const QString& text)
{
    // One undo step of its own, kept with the history before it: turning undo off for the edit
    // would empty the whole undo stack.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

bool Memo::event(QEvent* e)
{
    if (passSelectAll_ && isSelectAllOverride(e)) {
        e->ignore();
        return true;
    }
    return QPlainTextEdit::event(e);
}

QString Memo::kept(const QString& text)
{
    QString out = keptText(text, chars_, false);
    if (out.size() != text.size())
        showStatus(this, leftOutText());
    return out;
}

void Memo::focusOutEvent(QFocusEvent* e)
{
    clearStatus(this);
    QPlainTextEdit::focusOutEvent(e);
}

void Memo::keyPressEvent(QKeyEvent* e)
{
    // What the memo said about the last input goes with the next key, as in a one-line field.
    clearStatus(this);
    // Keys never type NUL, byte 26 or half a character here (the memo ignores what is not
    // printable, and Ctrl+Z is Undo): only a field of one code page has more to leave out.
    const QString typed = e->text();
    const bool printable = !typed.isEmpty() && !(e->modifiers() & Qt::ControlModifier) &&
                           typed.front().unicode() >= 0x20 && typed.front().unicode() != 0x7F;
    if (chars_ == FieldChars::Windows1252 && printable && !isReadOnly()) {
        const QString out = keptText(typed, chars_, false);
        if (out.size() != typed.size()) {
            if (!out.isEmpty())
                insertPlainText(out);
            showStatus(this, leftOutText());
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void Memo::inputMethodEvent(QInputMethodEvent* e)
{
    const QString commit = e->commitString();
    const QString out = kept(commit);
    if (out.size() == commit.size()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(out, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&filtered);
}

void Memo::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(kept(source->text()));
    QPlainTextEdit::insertFromMimeData(&plain);
}

} // namespace platform
