#pragma once
// Spelling for the fields of one recipe window: each field's underlines, the spelling items of
// each field's context menu, and the window's language. The language follows the recipe's text
// (the installed language that knows most of its first words, looked at again a moment after
// the text changes) until the user chooses one in the menu.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QContextMenuEvent;
class QLineEdit;
class QPlainTextEdit;

namespace spelling {

class FieldSpelling;
class MemoSpelling;
class Speller;

class WindowSpelling : public QObject
{
    Q_OBJECT
public:
    // `showError` shows a box with the text: the personal dictionary could not be written.
    WindowSpelling(QObject* parent, Speller& speller, const QList<QLineEdit*>& fields,
                   const QList<QPlainTextEdit*>& memos,
                   std::function<void(const QString&)> showError);

    QString language() const { return language_; }
    bool automatic() const { return chosen_.isEmpty(); }
    // A language of the user's choice; an empty one follows the text again.
    void choose(const QString& language);
    // Looks at the text now for its language (after the program put a whole recipe in).
    void guessNow();

    // The box's text when a word could not be added to the personal dictionary.
    static QString cannotAddText(const QString& systemText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void use(const QString& language);
    QStringList firstWords() const;
    // The language the text is in: the one in use while it follows the text.
    QString guessed() const;
    bool fieldMenu(QLineEdit& field, QContextMenuEvent& event);
    bool memoMenu(QPlainTextEdit& memo, QContextMenuEvent& event);

    QPointer<Speller> speller_;
    QList<QLineEdit*> fields_;
    QList<QPlainTextEdit*> memos_;
    QList<FieldSpelling*> fieldSpelling_;
    QList<MemoSpelling*> memoSpelling_;
    std::function<void(const QString&)> showError_;
    QString language_;
    QString chosen_;
    QTimer guessLater_;
};

} // namespace spelling
