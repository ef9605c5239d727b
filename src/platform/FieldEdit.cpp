#include "platform/FieldEdit.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <algorithm>
#include <limits>
#include <vector>

namespace platform {
namespace {

// The boundaries between the characters a user sees, 0 and the text's length included.
std::vector<int> boundaries(const QString& text)
{
    std::vector<int> at{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary())
        at.push_back(b);
    return at;
}

// Removes whole characters, as a user sees them, from just before `cursor` (the end of what was
// put in), nearest first, until `measure` of the text is at most `allowed`: a limited field
// takes as much of a paste as fits. Whether anything went. Linear in the text's length.
bool cutToFit(QString& text, int& cursor, qsizetype allowed, qsizetype (*measure)(QStringView))
{
    bool cut = false;
    // Normally one round; another only where removing characters joined their neighbours.
    while (cursor > 0 && measure(text) > allowed) {
        qsizetype excess = measure(text) - allowed;
        const std::vector<int> at = boundaries(text);
        // The last boundary before the cursor.
        size_t j = size_t(std::lower_bound(at.begin(), at.end(), cursor) - at.begin()) - 1;
        int from = cursor;
        for (;;) {
            const QStringView piece = QStringView(text).mid(at[j], from - at[j]);
            excess -= std::max<qsizetype>(1, measure(piece));
            from = at[j];
            if (excess <= 0 || j == 0)
                break;
            --j;
        }
        text.remove(from, cursor - from);
        cursor = from;
        cut = true;
    }
    return cut;
}

// The text without control characters (tab, escape, DEL and the like); `cursor` keeps its place.
QString withoutControls(const QString& text, int& cursor)
{
    QString out;
    out.reserve(text.size());
    int moved = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].category() != QChar::Other_Control)
            out.append(text[i]);
        else if (i < cursor)
            --moved;
    }
    cursor = moved;
    return out;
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
        int cursor = pos;
        QString kept = keptText(input, edit_->chars_, true, &cursor);
        if (edit_->dropsControls_)
            kept = withoutControls(kept, cursor);
        const bool leftOut = kept.size() != input.size();
        // The message names the limit that made the last cut: where the code points bound the
        // field more tightly than the characters a user sees, that is the code-point limit.
        int cutAt = 0;
        // A text of no more code units than a limit cannot hold more characters than it.
        const int limit = edit_->limit_;
        if (limit > 0 && kept.size() > limit) {
            const qsizetype allowed = std::max<qsizetype>(limit, visibleLength(edit_->before_));
            if (cutToFit(kept, cursor, allowed, visibleLength))
                cutAt = limit;
        }
        const int stored = edit_->storedLimit_;
        if (stored > 0 && kept.size() > stored) {
            const qsizetype allowed = std::max<qsizetype>(stored, codePoints(edit_->before_));
            if (cutToFit(kept, cursor, allowed, codePoints))
                cutAt = stored;
        }
        const QString message = leftOut ? leftOutText() : cutAt > 0 ? limitText(cutAt) : QString();
        input = kept;
        pos = cursor;
        if (!message.isEmpty())
            showStatus(edit_, message);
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
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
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

void FieldEdit::keyPressEvent(QKeyEvent* e)
{
    // What the field said about the last input goes with the next key, as a hint goes when the
    // mouse moves on; a key that is cut again says so again.
    clearStatus(this);
    QLineEdit::keyPressEvent(e);
}

void FieldEdit::focusOutEvent(QFocusEvent* e)
{
    clearStatus(this);
    QLineEdit::focusOutEvent(e);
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
