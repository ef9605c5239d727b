#pragma once
// Underlines the unknown words of a one-line field, as MemoSpelling does for a memo. A QLineEdit
// draws its text through a text layout of its own that takes formats only from an input method:
// the underlines reach it as an input method event that composes nothing and commits nothing,
// only formats, so the field's text, caret, selection and undo stay as they are. While an input
// method is really composing in the field its own formats are left alone; the words are
// underlined again once it is done.

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace spelling {

class Speller;
struct WordSpan;

class FieldSpelling : public QObject
{
    Q_OBJECT
public:
    FieldSpelling(QLineEdit& field, Speller& speller);

    void setLanguage(const QString& language);
    QString language() const { return language_; }

    // The unknown words of the field's text, in the field's language.
    QList<WordSpan> unknownWords() const;

    // Underlines what is unknown now.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& field_;
    QPointer<Speller> speller_;
    QString language_;
    bool composing_ = false;
    bool sending_ = false;
};

} // namespace spelling
