#include "platform/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace platform {
namespace {

class ContextMenuKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        // A menu that is up takes its own keys.
        if (QApplication::activePopupWidget())
            return false;
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = static_cast<QWidget*>(watched)->window();
        if (!target->isEnabled())
            return true;
        // Where the Menu key's menu comes: at the caret of a field, the current row of a list.
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                               key->modifiers());
        QApplication::sendEvent(target, &menu);
        return true;
    }
};

} // namespace

void installContextMenuKey(QApplication& app)
{
    app.installEventFilter(new ContextMenuKey(&app));
}

} // namespace platform
