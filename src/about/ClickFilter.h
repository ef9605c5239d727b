#pragma once
// A click on a widget that has no clicked signal of its own (a label): the left button pressed
// and released over it.

#include <QObject>
#include <functional>

class QWidget;

namespace about {

// Calls `handler` for each click on `widget`; the filter lives as long as the widget.
void onClick(QWidget* widget, std::function<void()> handler);

} // namespace about
