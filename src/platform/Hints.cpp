/*
 * Routes tooltips and long hints for the whole application through one event filter and one shared
 * state. Status-tip events from any object end at the filter, which remembers their source and
 * passes the text to the installed handler. Tooltip events are checked against the application's
 * switch and the window's own before the tip is shown. A proxy style supplies the delays from the
 * same state, so the setters work at any time.
 */
#include "platform/Hints.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWidget>

namespace platform::hints {
namespace {

struct State
{
    bool enabled = true;
    int showDelay = 500;
    int hideDelay = 2500;
    std::function<void(const QString&)> longHint;
    // The control whose long hint is showing: when it is hidden (its window closed) or goes
    // away, no Leave comes, so its hint goes then.
    QPointer<QObject> hinted;
    QMetaObject::Connection hintedGone;
};

State& state()
{
    static State s;
    return s;
}

const char* const kShowsHints = "marjoletShowsHints";

// Passes a hint to the handler and keeps track of whose it is; an empty tip means that nothing is
// showing.
void showLongHint(QObject* from, const QString& tip)
{
    State& s = state();
    if (s.hinted != from) {
        // Without this, the end of the control that showed a hint earlier would wipe out the newer
        // hint of another.
        QObject::disconnect(s.hintedGone);
        s.hinted = tip.isEmpty() ? nullptr : from;
        if (s.hinted)
            s.hintedGone = QObject::connect(from, &QObject::destroyed, [] {
                state().hinted = nullptr;
                if (state().longHint)
                    state().longHint(QString());
            });
    } else if (tip.isEmpty()) {
        QObject::disconnect(s.hintedGone);
        s.hinted = nullptr;
    }
    if (s.longHint)
        s.longHint(tip);
}

class TimingStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Reads the delays at each call, so setTiming takes effect without a new style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return state().showDelay;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return state().hideDelay;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StatusTip) {
            showLongHint(watched, static_cast<QStatusTipEvent*>(event)->tip());
            // Consumed here, so a main window does not also write the tip to its status bar by
            // itself.
            return true;
        }
        if (event->type() == QEvent::Hide && watched == state().hinted) {
            showLongHint(watched, QString());
            return false;
        }
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QVariant own = widget->window()->property(kShowsHints);
            // An unset property leaves the choice to the application's switch; a window can turn
            // its tooltips off, but not on against that switch.
            if (!state().enabled || (own.isValid() && !own.toBool()))
                return true;
            if (widget->toolTip().isEmpty())
                return false;
            const auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, state().hideDelay);
            return true;
        }
        return false;
    }
};

} // namespace

void install(QApplication& app)
{
    // Wraps the style in use at this moment; a style set on the application later would replace
    // the wrapper and its delays.
    QApplication::setStyle(new TimingStyle(QApplication::style()->name()));
    app.installEventFilter(new Filter(&app));
}

void setEnabled(bool on)
{
    state().enabled = on;
    // Takes down a tip that is already up, since the switch is otherwise read only when the next
    // one is due.
    if (!on)
        QToolTip::hideText();
}

bool enabled()
{
    return state().enabled;
}

void setTiming(int show, int hide)
{
    state().showDelay = show;
    state().hideDelay = hide;
}

int showDelay()
{
    return state().showDelay;
}

int hideDelay()
{
    return state().hideDelay;
}

void setLongHintHandler(std::function<void(const QString&)> handler)
{
    state().longHint = std::move(handler);
}

bool showsHintOf(const QObject* from)
{
    // The null test matters: with no hint showing, hinted is null too and would equal a null
    // `from`.
    return from && state().hinted == from;
}

// Only the first bar divides: "a|b|c" gives "a" here and "b|c" from longPart.
QString shortPart(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString longPart(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(shortPart(hint));
    widget->setStatusTip(longPart(hint));
}

void setHint(QAction* action, const QString& hint)
{
    action->setToolTip(shortPart(hint));
    action->setStatusTip(longPart(hint));
}

void setWindowShowsHints(QWidget* window, bool on)
{
    // The filter looks at the top-level window of a widget, so the property has no effect on a
    // child.
    window->setProperty(kShowsHints, on);
}

} // namespace platform::hints
