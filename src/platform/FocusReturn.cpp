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
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        if (!watched->isWidgetType() || event->spontaneous())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            if (!window->isModal())
                return false;
            // The opener: the window it was made over, else the one active as it shows.
            QWidget* opener = window->parentWidget() ? window->parentWidget()->window()
                                                     : QApplication::activeWindow();
            if (opener && opener != window)
                openers_.insert(window, opener);
            return false;
        }
        const QPointer<QWidget> opener = openers_.take(window);
        if (opener && opener->isVisible() && !opener->isMinimized())
            opener->activateWindow();
        return false;
    }

private:
    // Each modal window that is showing, with the window that opened it.
    QHash<QWidget*, QPointer<QWidget>> openers_;
};

} // namespace

void installFocusReturn(QApplication& app)
{
    app.installEventFilter(new FocusReturn(&app));
}

} // namespace platform
