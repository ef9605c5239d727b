/*
 * Joins the spelling of a window's fields and memos: one language for all of them, and spelling
 * items in their context menus. Text changes start a timer, and when it runs out the language is
 * guessed from the first words of the window, unless the user has chosen one. A new language is
 * handed to the checker of each field and memo, which find the unknown words themselves. The event
 * filter takes over context menu requests, finds the word meant and builds callbacks that replace
 * it, change the language or report a failed save.
 */
#include "spelling/WindowSpelling.h"

#include "platform/FieldText.h"
#include "spelling/FieldSpelling.h"
#include "spelling/MemoSpelling.h"
#include "spelling/SpellMenu.h"
#include "spelling/Speller.h"
#include "spelling/Words.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace spelling {
namespace {

// Enough words to tell one language from another, few enough to look at in a moment.
constexpr int kWordsToGuessFrom = 200;
// How long after the last change the language is looked at again.
constexpr int kGuessDelayMs = 700;

} // namespace

WindowSpelling::WindowSpelling(QObject* parent, Speller& speller, const QList<QLineEdit*>& fields,
                               const QList<QPlainTextEdit*>& memos,
                               std::function<void(const QString&)> showError)
    : QObject(parent), speller_(&speller), fields_(fields), memos_(memos),
      showError_(std::move(showError))
{
    // The preferred language holds until the first guess, which needs some text to go by.
    language_ = speller.preferredLanguage();
    for (QLineEdit* f : fields_) {
        auto* s = new FieldSpelling(*f, speller);
        s->setLanguage(language_);
        // The checkers are kept in the order of their fields, and likewise for memos below. The
        // menus look a checker up by its field's index, so the lists must stay parallel.
        fieldSpelling_ << s;
        f->installEventFilter(this);
        // Starting a running timer begins its wait anew, so steady typing puts the guess off until
        // 700 ms have passed without a change in any field or memo.
        connect(f, &QLineEdit::textChanged, &guessLater_, qOverload<>(&QTimer::start));
    }
    for (QPlainTextEdit* m : memos_) {
        auto* s = new MemoSpelling(*m, speller);
        s->setLanguage(language_);
        memoSpelling_ << s;
        m->installEventFilter(this);
        // A memo's mouse events arrive at its viewport and its keyboard events at the memo itself,
        // so both are watched.
        m->viewport()->installEventFilter(this);
        connect(m, &QPlainTextEdit::textChanged, &guessLater_, qOverload<>(&QTimer::start));
    }
    guessLater_.setSingleShot(true);
    guessLater_.setInterval(kGuessDelayMs);
    connect(&guessLater_, &QTimer::timeout, this, &WindowSpelling::guessNow);
    // Other dictionaries: the language is looked at again.
    connect(&speller, &Speller::changed, this, [this] {
        // The signal also comes when a word is added or ignored. As long as the language in use is
        // still installed, that leads to no new guess.
        if (speller_ && !speller_->languages().contains(language_))
            guessNow();
    });
}

QString WindowSpelling::cannotAddText(const QString& systemText)
{
    return QStringLiteral("The word could not be added to the personal dictionary (%1).")
        .arg(systemText);
}

void WindowSpelling::use(const QString& language)
{
    language_ = language;
    for (FieldSpelling* s : fieldSpelling_)
        s->setLanguage(language);
    for (MemoSpelling* s : memoSpelling_)
        s->setLanguage(language);
}

void WindowSpelling::choose(const QString& language)
{
    // This must be set before guessNow(), which gives up while a chosen language is in force. An
    // empty one returns the window to guessing at once, without the timer's wait.
    chosen_ = language;
    if (chosen_.isEmpty())
        guessNow();
    else
        use(chosen_);
}

QStringList WindowSpelling::firstWords() const
{
    QStringList words;
    // The limit is for the whole window, not for one text: if the fields give 30 words, the memos
    // add at most 170. The return leaves only this lambda, so the memo loop below tests the count
    // as well and does not walk the rest of a long text for nothing.
    const auto take = [&](QStringView text) {
        for (const WordSpan& w : wordsOf(text)) {
            if (words.size() >= kWordsToGuessFrom)
                return;
            words << text.sliced(w.start, w.length).toString();
        }
    };
    for (QLineEdit* f : fields_)
        take(f->text());
    for (QPlainTextEdit* m : memos_) {
        for (QTextBlock b = m->document()->begin(); b.isValid() && words.size() < kWordsToGuessFrom;
             b = b.next())
            take(b.text());
    }
    return words;
}

QString WindowSpelling::guessed() const
{
    // While the language follows the text, the one in use is the last guess. With a chosen
    // language no guess is kept, so one is made here for the menu's "Automatic" item.
    if (automatic())
        return language_;
    return speller_ ? speller_->guess(firstWords()) : QString();
}

void WindowSpelling::guessNow()
{
    // A guess made now covers the changes a running timer was waiting to look at.
    guessLater_.stop();
    if (!speller_ || !chosen_.isEmpty())
        return;
    const QString guessed = speller_->guess(firstWords());
    if (guessed != language_)
        use(guessed);
}

bool WindowSpelling::eventFilter(QObject* watched, QEvent* event)
{
    // Without a dictionary the request passes on, and the widget shows its plain menu. The two
    // menu functions return true, which keeps the widget from opening a second menu of its own.
    if (event->type() != QEvent::ContextMenu || !speller_ || !speller_->hasDictionaries())
        return QObject::eventFilter(watched, event);
    auto& e = static_cast<QContextMenuEvent&>(*event);
    for (QLineEdit* f : fields_) {
        if (watched == f)
            return fieldMenu(*f, e);
    }
    for (QPlainTextEdit* m : memos_) {
        if (watched == m || watched == m->viewport())
            return memoMenu(*m, e);
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// Shows the field's own menu with the spelling items above its items, as the field itself
// would show its menu.
void popUp(QMenu* menu, Speller& speller, const MenuChoices& choices, const QPoint& at)
{
    addSpellingItems(*menu, speller, choices);
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

} // namespace

bool WindowSpelling::fieldMenu(QLineEdit& field, QContextMenuEvent& event)
{
    const int index = int(fields_.indexOf(&field));
    const QString text = field.text();
    // cursorPositionAt() wants the field's own coordinates, which event.pos() gives because the
    // filter sits on the field itself. A menu opened from the keyboard is about the word at the
    // caret.
    const int at = event.reason() == QContextMenuEvent::Mouse ? field.cursorPositionAt(event.pos())
                                                              : field.cursorPosition();
    MenuChoices c{.language = language_, .automatic = automatic(), .guessed = guessed()};
    if (const std::optional<WordSpan> w = wordAt(text, at)) {
        // Words are compared by their place, not by their letters. If the word is known,
        // unknownWord stays empty and the menu offers neither suggestions nor the items that
        // accept a word.
        for (const WordSpan& u : fieldSpelling_[index]->unknownWords()) {
            if (u == *w)
                c.unknownWord = text.mid(w->start, w->length);
        }
        c.replaceWith = [&field, word = *w, text](const QString& s) {
            // Only while the field still holds what the menu was made for.
            if (field.text() != text)
                return;
            // Inserting replaces the selection, so the old word goes and the suggestion takes its
            // place in a way the field's undo can take back.
            field.setSelection(word.start, word.length);
            field.insert(platform::keptText(s, platform::FieldChars::Any, true));
        };
    }
    c.chooseLanguage = [this](const QString& l) { choose(l); };
    c.showError = [this](const QString& t) { showError_(cannotAddText(t)); };
    popUp(field.createStandardContextMenu(), *speller_, c, event.globalPos());
    return true;
}

bool WindowSpelling::memoMenu(QPlainTextEdit& memo, QContextMenuEvent& event)
{
    const int index = int(memos_.indexOf(&memo));
    // The mouse's menu is about the word under it, the keyboard's about the word at the caret.
    const QTextCursor place = event.reason() == QContextMenuEvent::Mouse
                                  ? memo.cursorForPosition(memo.viewport()->mapFrom(
                                        &memo, memo.mapFromGlobal(event.globalPos())))
                                  : memo.textCursor();
    const QTextBlock block = place.block();
    const QString text = block.text();
    MenuChoices c{.language = language_, .automatic = automatic(), .guessed = guessed()};
    if (const std::optional<WordSpan> w = wordAt(text, place.positionInBlock())) {
        for (const WordSpan& u : memoSpelling_[index]->unknownWords(text)) {
            if (u == *w)
                c.unknownWord = text.mid(w->start, w->length);
        }
        // This is the character position where the line begins, not a line number. For a line that
        // begins at 120 and a word 5 characters into it, start is 125.
        const int line = block.position();
        const int start = line + w->start;
        const int length = w->length;
        c.replaceWith = [&memo, line, text, start, length](const QString& s) {
            // Only while the line still holds what the menu was made for.
            const QTextBlock now = memo.document()->findBlock(line);
            // An edit above the line moves its beginning, and the stored position then falls
            // inside another line or at one with other text. Either way the positions no longer
            // fit, and nothing is replaced.
            if (now.position() != line || now.text() != text)
                return;
            QTextCursor cursor(memo.document());
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            // The edit block makes the removal of the old word and the insertion of the new one a
            // single step of undo.
            cursor.beginEditBlock();
            cursor.insertText(platform::keptText(s, platform::FieldChars::Any, false));
            cursor.endEditBlock();
            // Leaves the caret just behind the new word, with nothing selected.
            memo.setTextCursor(cursor);
        };
    }
    c.chooseLanguage = [this](const QString& l) { choose(l); };
    c.showError = [this](const QString& t) { showError_(cannotAddText(t)); };
    popUp(memo.createStandardContextMenu(), *speller_, c, event.globalPos());
    return true;
}

} // namespace spelling
