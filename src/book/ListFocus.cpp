/*
 * Mutes a list's selection colours while it lacks the keyboard focus, through an event filter that
 * repaints the palette as focus comes and goes.
 */
#include "book/ListFocus.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>

namespace book {
namespace {

void paint(QAbstractItemView* list, bool focused)
{
    // Without this reset, the muted colours of an earlier call would stay when focus returns.
    list->setPalette(QPalette()); // what it inherits
    if (focused)
        return;
    QPalette muted = list->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        muted.setColor(group, QPalette::Highlight, muted.color(group, QPalette::Mid));
        muted.setColor(group, QPalette::HighlightedText, muted.color(group, QPalette::Text));
    }
    list->setPalette(muted);
}

class FocusWatch : public QObject
{
public:
    explicit FocusWatch(QAbstractItemView* list) : QObject(list), list_(list)
    {
        // No event tells of the focus the list already has or lacks, so the first look is set
        // here.
        paint(list_, list_->hasFocus());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            paint(list_, true);
        } else if (event->type() == QEvent::FocusOut) {
            // The list keeps its window's focus while another window or a menu is in front.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            // Tab, for one, gives another reason, so it mutes the list.
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                paint(list_, false);
        }
        // The list still handles the event itself.
        return false;
    }

private:
    QAbstractItemView* list_;
};

} // namespace

void showFocus(QAbstractItemView* list)
{
    // The list, as parent, deletes the watcher.
    list->installEventFilter(new FocusWatch(list));
}

} // namespace book
