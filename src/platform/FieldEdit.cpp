#include "platform/FieldEdit.h"

#include "platform/ansi.h"

#include <QKeyEvent>
#include <QValidator>
#include <algorithm>
#include <limits>

namespace platform {
namespace {

bool lineChar(QChar c)
{
    return ansi::fieldChar(c) && c != QLatin1Char('\r') && c != QLatin1Char('\n');
}

} // namespace

// Binds only what the user puts in: FieldEdit::setText passes it by.
class FieldValidator : public QValidator
{
public:
    explicit FieldValidator(FieldEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& pos) const override
    {
        if (edit_->settingText_)
            return Acceptable;
        QString kept;
        kept.reserve(input.size());
        int cursor = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (lineChar(c) && !(edit_->dropsControls_ && c.category() == QChar::Other_Control))
                kept.append(input[i]);
            else if (i < pos)
                --cursor;
        }
        const int limit = edit_->typedLimit();
        const qsizetype before = edit_->lastLength();
        if (limit > 0 && kept.size() > limit && kept.size() > before) {
            // Drop what does not fit from the end of the inserted text, as a limited field
            // takes as much of a paste as fits.
            const qsizetype excess = kept.size() - std::max<qsizetype>(limit, before);
            const qsizetype cut = std::min<qsizetype>(excess, cursor);
            kept.remove(cursor - cut, cut);
            cursor -= int(cut);
        }
        input = kept;
        pos = cursor;
        return Acceptable;
    }

private:
    FieldEdit* edit_;
};

bool isSelectAllOverride(QEvent* e)
{
    return e->type() == QEvent::ShortcutOverride &&
           static_cast<QKeyEvent*>(e)->matches(QKeySequence::SelectAll);
}

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new FieldValidator(this));
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { lastLength_ = text.size(); });
}

void FieldEdit::setText(const QString& text)
{
    settingText_ = true;
    QLineEdit::setText(text);
    settingText_ = false;
}

void FieldEdit::setTypedLimit(int limit)
{
    limit_ = limit;
}

bool FieldEdit::event(QEvent* e)
{
    if (passSelectAll_ && isSelectAllOverride(e)) {
        e->ignore();
        return true;
    }
    return QLineEdit::event(e);
}

} // namespace platform
