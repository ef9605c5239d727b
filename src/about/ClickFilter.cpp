/*
 * Turns a left press and its release into one handler call, using an event filter that remembers
 * the press between the two events.
 */
#include "about/ClickFilter.h"

#include <QMouseEvent>
#include <QWidget>

namespace about {
namespace {

class ClickFilter : public QObject
{
public:
    ClickFilter(QWidget* widget, std::function<void()> handler)
        : QObject(widget), handler_(std::move(handler))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            // Another button's press clears the flag: left down, right down, left up calls
            // nothing.
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt sends the release to the pressed widget even when the pointer has left it, hence
            // the position test.
            const bool click = pressed_ && mouse->button() == Qt::LeftButton &&
                               widget->rect().contains(mouse->position().toPoint());
            pressed_ = false;
            if (click)
                handler_();
        }
        // False lets the widget still handle the event itself.
        return false;
    }

private:
    std::function<void()> handler_;
    bool pressed_ = false;
};

} // namespace

void onClick(QWidget* widget, std::function<void()> handler)
{
    // A second call on the same widget adds another filter, so both handlers run.
    widget->installEventFilter(new ClickFilter(widget, std::move(handler)));
}

} // namespace about
