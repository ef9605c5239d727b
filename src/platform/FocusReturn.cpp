#include "platform/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace platform {
namespace {

class FocusReturn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (type == QEvent::WindowActivate) {
            lastActive_ = window;
            return false;
        }
        if (event->spontaneous())
            return false;
        if (event->type() == QEvent::Show) {
            // The opener: the window it was made over, else (for a modal one) the one active
            // as it shows.
            QWidget* opener = window->parentWidget() ? window->parentWidget()->window()
                              : window->isModal()    ? QApplication::activeWindow()
                                                     : nullptr;
            if (opener && opener != window)
                openers_.insert(window, opener);
            return false;
        }
        // A window of its own over another (the recipe book, the help) hands the focus back only
        // when it had it (it is no longer active by the time it hides); a modal one always had.
        const bool hadFocus = window->isModal() || lastActive_ == window;
        const QPointer<QWidget> opener = openers_.take(window);
        if (hadFocus && opener && opener->isVisible() && !opener->isMinimized())
            opener->activateWindow();
        return false;
    }

private:
    // Each window showing over another, with the window that opened it.
    QHash<QWidget*, QPointer<QWidget>> openers_;
    // The window that was activated last.
    QPointer<QWidget> lastActive_;
};

} // namespace

void installFocusReturn(QApplication& app)
{
    app.installEventFilter(new FocusReturn(&app));
}

} // namespace platform
