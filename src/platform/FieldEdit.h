#pragma once
// A one-line text field. It takes only what a field can hold (Windows-1252 characters; no NUL,
// byte 26, CR or LF) from whatever the user puts in: typing, pasting, dropping, an input method.
// Its typed limit binds only that input: text the program sets is taken whole, and a field
// already over the limit may shrink but not grow.

#include <QLineEdit>

namespace platform {

class FieldEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);

    // Text the program puts in is taken whole: neither the limit nor the filter applies.
    void setText(const QString& text);

    // 0 means no limit.
    void setTypedLimit(int limit);
    int typedLimit() const { return limit_; }
    // The length of the text before the change being validated.
    qsizetype lastLength() const { return lastLength_; }

    // Let Ctrl+A reach the window's shortcut (Save As) instead of selecting all.
    void setPassSelectAll(bool pass) { passSelectAll_ = pass; }

    // Drop every control character the user puts in (tab, escape, DEL and the like), not only
    // line breaks: for values that go into a header line or a command as they are.
    void setDropsControls(bool drop) { dropsControls_ = drop; }

protected:
    bool event(QEvent* e) override;

private:
    int limit_ = 0;
    qsizetype lastLength_ = 0;
    bool settingText_ = false;

    friend class FieldValidator;
    bool passSelectAll_ = false;
    bool dropsControls_ = false;
};

// True when a key event is the Select All key and should be left to the window's shortcut.
bool isSelectAllOverride(QEvent* e);

} // namespace platform
