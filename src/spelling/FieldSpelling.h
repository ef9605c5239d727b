#pragma once
// Underlines the unknown words of a one-line field, as MemoSpelling does for a memo. A QLineEdit
// draws its text through a text layout of its own that takes formats only from an input method:
// the underlines reach it as an input method event that composes nothing and commits nothing,
// only formats, so the field's text, caret, selection and undo stay as they are. While an input
// method is really composing in the field its own formats are left alone; the words are
// underlined again once it is done. The words underlined are marks of the field's text
// ("invalid:spelling") that its accessible text tells a screen reader.

#include "platform/TextMarks.h"
#include "spelling/Words.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace spelling {

class Speller;

class FieldSpelling : public QObject, public platform::TextMarks
{
    Q_OBJECT
    Q_INTERFACES(platform::TextMarks)
public:
    FieldSpelling(QLineEdit& field, Speller& speller);

    void setLanguage(const QString& language);
    QString language() const { return language_; }

    // The unknown words of the field's text, in the field's language.
    QList<WordSpan> unknownWords() const;

    // Underlines what is unknown now.
    void refresh();

    // The words underlined now, as "invalid:spelling".
    QList<platform::TextMark> marksOfLine(int line) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& field_;
    QPointer<Speller> speller_;
    QString language_;
    QList<WordSpan> shown_; // what is underlined now
    bool composing_ = false;
    bool sending_ = false;
};

} // namespace spelling
