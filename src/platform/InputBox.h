#pragma once
// The input box: a caption, a prompt above a one-line edit of at most 255 characters (as a user
// sees them), OK (the default button) and Cancel. The edit starts with its text selected and
// takes only what a recipe field can hold: Replace puts its text into a memo.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace platform {

class InputBox : public QDialog
{
    Q_OBJECT
public:
    InputBox(QWidget* parent, const QString& caption, const QString& prompt,
             const QString& initial);
    QString value() const;
    // A tick box under the edit, and whether it is ticked.
    void addTick(const QString& text, bool ticked);
    bool ticked() const;

private:
    QLineEdit* edit_;
    QCheckBox* tick_ = nullptr;
};

} // namespace platform
