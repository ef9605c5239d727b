/*
 * Underlines unknown words in a line edit by sending it an input method event that carries only
 * formats, so its text stays as it is. A change of text, language or speller leads to refresh(),
 * which also keeps the words in shown_ for marksOfLine(). While the user composes text with an
 * input method, both hold back.
 */
#include "spelling/FieldSpelling.h"

#include "spelling/Speller.h"
#include "spelling/Words.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>

namespace spelling {

FieldSpelling::FieldSpelling(QLineEdit& field, Speller& speller)
    : QObject(&field), field_(field), speller_(&speller)
{
    field.installEventFilter(this);
    connect(&field, &QLineEdit::textChanged, this, &FieldSpelling::refresh);
    connect(&speller, &Speller::changed, this, &FieldSpelling::refresh);
}

void FieldSpelling::setLanguage(const QString& language)
{
    if (language == language_)
        return;
    language_ = language;
    refresh();
}

QList<WordSpan> FieldSpelling::unknownWords() const
{
    QList<WordSpan> out;
    if (!speller_ || !speller_->hasDictionaries())
        return out;
    const QString text = field_.text();
    for (const WordSpan& w : wordsOf(text)) {
        if (!speller_->knows(language_, QStringView(text).sliced(w.start, w.length)))
            out.append(w);
    }
    return out;
}

void FieldSpelling::refresh()
{
    // An event with no preedit text would wipe out what the user is composing.
    if (composing_)
        return;
    QTextCharFormat mistake;
    mistake.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mistake.setUnderlineColor(Qt::red);
    // The field places an input method's formats from its caret.
    const int caret = field_.cursorPosition();
    QList<QInputMethodEvent::Attribute> formats;
    shown_ = unknownWords();
    // With the caret at 9, a word starting at 4 gets the start -5.
    for (const WordSpan& w : shown_)
        formats.append({QInputMethodEvent::TextFormat, w.start - caret, w.length, mistake});
    QInputMethodEvent event(QString(), formats);
    // Tells eventFilter() that this event is our own; otherwise its empty preedit would queue
    // another refresh, and so on without end.
    sending_ = true;
    QCoreApplication::sendEvent(&field_, &event);
    sending_ = false;
}

QList<platform::TextMark> FieldSpelling::marksOfLine(int line) const
{
    return line == 0 && !composing_ ? spellingMarks(shown_) : QList<platform::TextMark>();
}

bool FieldSpelling::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &field_ && event->type() == QEvent::InputMethod && !sending_) {
        const auto* e = static_cast<QInputMethodEvent*>(event);
        // Preedit text is what is still being composed; when it is empty, the text was committed
        // or given up.
        composing_ = !e->preeditString().isEmpty();
        if (!composing_) {
            // Once the input method's event is through, the words are underlined again.
            QMetaObject::invokeMethod(this, &FieldSpelling::refresh, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace spelling
