/*
 * Builds a small modal-style question: a prompt, a one-line edit and OK and Cancel, with an
 * optional tick box. The caller may add the tick before showing the box, and reads value and
 * ticked afterwards.
 */
#include "platform/InputBox.h"

#include "platform/FieldEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

InputBox::InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                   const QString& initial)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("Prompt"));
    layout->addWidget(label);
    auto* edit = new FieldEdit(this);
    edit->setObjectName(QStringLiteral("Value"));
    edit->setTypedLimit(255);
    // Filtered first and cut second, so dropped characters do not use up the limit: 256 characters
    // with one line break among them keep all the other 255.
    edit->setText(firstCharacters(keptText(initial, FieldChars::Any, true), 255));
    // The first key typed then replaces the suggested text.
    edit->selectAll();
    edit_ = edit;
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    label->setBuddy(edit_);
    setMinimumWidth(360);
}

void InputBox::addTick(const QString& text, bool ticked)
{
    // A second call changes the same box. Index 2 relies on the constructor's order: prompt 0,
    // edit 1, buttons 2.
    if (!tick_) {
        tick_ = new QCheckBox(this);
        tick_->setObjectName(QStringLiteral("Tick"));
        // Under the edit, above the buttons.
        static_cast<QVBoxLayout*>(layout())->insertWidget(2, tick_);
    }
    tick_->setText(text);
    tick_->setChecked(ticked);
}

// False as well when no tick was added.
bool InputBox::ticked() const
{
    return tick_ && tick_->isChecked();
}

QString InputBox::value() const
{
    return edit_->text();
}

} // namespace platform
