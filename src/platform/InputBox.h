#pragma once
// The input box: a caption, a prompt above a one-line edit of at most 255 characters (as a user
// sees them), OK (the default button) and Cancel. The edit starts with its text selected and
// takes only what a recipe field can hold: Replace puts its text into a memo.

#include <QDialog>

class QLineEdit;

namespace platform {

class InputBox : public QDialog
{
    Q_OBJECT
public:
    InputBox(QWidget* parent, const QString& caption, const QString& prompt,
             const QString& initial);
    QString value() const;

private:
    QLineEdit* edit_;
};

} // namespace platform
