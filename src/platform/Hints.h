#pragma once
// Hints and tooltips, application-wide: one tooltip switch and timing, honoured by an event
// filter on the application, and one handler that receives every long hint (the status-bar
// text) from any window, whether or not tooltips are on.
//
// A hint "short|long" gives the tooltip before the bar and the long hint after it; a hint
// without a bar serves as both.

#include <QString>
#include <functional>

class QAction;
class QObject;
class QApplication;
class QWidget;

namespace platform::hints {

// Installs the filter and the timing style; once, after the application object exists.
void install(QApplication& app);

void setEnabled(bool on);
bool enabled();

// Milliseconds before a tooltip pops up and before it hides again.
void setTiming(int showDelay, int hideDelay);
int showDelay();
int hideDelay();

// Called with the long hint of whatever the mouse rests on or of the highlighted menu item;
// empty when that has none.
void setLongHintHandler(std::function<void(const QString&)> handler);

// Whether the long hint showing is the one `from` gave.
bool showsHintOf(const QObject* from);

QString shortPart(const QString& hint);
QString longPart(const QString& hint);

void setHint(QWidget* widget, const QString& hint);
void setHint(QAction* action, const QString& hint);

// A window whose own hint switch is off shows no tooltips, whatever the application's switch.
void setWindowShowsHints(QWidget* window, bool on);

} // namespace platform::hints
