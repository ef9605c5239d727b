#pragma once
// A one-line text field. It takes only what a field can hold (see FieldText.h: no NUL, byte 26,
// lone surrogate, CR or LF) from whatever the user puts in: typing, pasting, dropping, an input
// method. Its typed limit counts characters as a user sees them and binds only that input: text
// the program sets is taken whole, and a field already over the limit may shrink but not grow.
// Whatever is left out, the main window's status bar says so, until the next key in the field or
// the focus leaving it.

#include "platform/FieldText.h"

#include <QLineEdit>

namespace platform {

class FieldEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);

    // Text the program puts in is taken whole: neither the limits nor the filter apply.
    void setText(const QString& text);

    // The most characters, as a user sees them, that the user may bring the field to; 0 means
    // no limit.
    void setTypedLimit(int limit);
    int typedLimit() const { return limit_; }

    // The most code points the user may bring the field to, however they look; what a file
    // can carry back where it bounds the field. 0 means no bound.
    void setStoredLimit(int codePoints) { storedLimit_ = codePoints; }
    int storedLimit() const { return storedLimit_; }

    void setChars(FieldChars chars) { chars_ = chars; }
    FieldChars chars() const { return chars_; }

    // Let Ctrl+A reach the window's shortcut (Save As) instead of selecting all.
    void setPassSelectAll(bool pass) { passSelectAll_ = pass; }

    // Drop every control character the user puts in (tab, escape, DEL and the like), not only
    // line breaks: for values that go into a header line or a command as they are.
    void setDropsControls(bool drop) { dropsControls_ = drop; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class FieldValidator;
    int limit_ = 0;
    int storedLimit_ = 0;
    FieldChars chars_ = FieldChars::Any;
    QString before_; // the text before the change being validated
    bool settingText_ = false;
    bool passSelectAll_ = false;
    bool dropsControls_ = false;
};

// True when a key event is the Select All key and should be left to the window's shortcut.
bool isSelectAllOverride(QEvent* e);

} // namespace platform
