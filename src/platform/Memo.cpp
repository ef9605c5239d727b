#include "platform/Memo.h"

#include "platform/FieldEdit.h"
#include "platform/ansi.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {
namespace {

bool needsFilter(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && !ansi::fieldChar(c))
            return true;
        if (c.unicode() == 0 || c.unicode() == 26)
            return true;
    }
    return false;
}

QString toDocumentText(const QString& crlf)
{
    QString text = crlf;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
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
}

QString Memo::text() const
{
    return toCrLf(document()->toRawText());
}

void Memo::setText(const QString& text)
{
    setPlainText(toDocumentText(text));
}

bool Memo::isEmpty() const
{
    return document()->isEmpty();
}

int Memo::documentPosition(qsizetype offset) const
{
    qsizetype crlf = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const qsizetype textLength = block.length() - 1;
        if (offset <= crlf + textLength || !block.next().isValid())
            return block.position() + int(std::min(offset - crlf, textLength));
        if (offset < crlf + textLength + 2)
            return block.position() + int(textLength); // between CR and LF
        crlf += textLength + 2;
    }
    return 0;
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
    QTextCursor cursor = textCursor();
    document()->setUndoRedoEnabled(false);
    cursor.insertText(toDocumentText(text));
    document()->setUndoRedoEnabled(true);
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

void Memo::keyPressEvent(QKeyEvent* e)
{
    if (needsFilter(e->text())) {
        const QString kept = ansi::fieldText(e->text());
        if (!kept.isEmpty() && !isReadOnly())
            insertPlainText(kept);
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void Memo::inputMethodEvent(QInputMethodEvent* e)
{
    if (!needsFilter(e->commitString())) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(ansi::fieldText(e->commitString()), e->replacementStart(),
                             e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&filtered);
}

void Memo::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(ansi::fieldText(source->text()));
    QPlainTextEdit::insertFromMimeData(&plain);
}

} // namespace platform
