#pragma once
// How the recipe windows are placed in the main window's work area: where a new one goes, and
// the Window menu's arrangements.

#include <QPoint>
#include <QRect>
#include <optional>

namespace recipe {

// Where a new window of `size` goes in `area`: `step` down and right of the newest window
// (`last`), or the top left when there is none or the window would not fit whole there.
QPoint cascadePlace(const QRect& area, const std::optional<QRect>& last, const QSize& size,
                    int step);

} // namespace recipe
