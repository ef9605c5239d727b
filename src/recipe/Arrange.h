#pragma once
// How the recipe windows are placed in the main window's work area: where a new one goes, and
// the Window menu's arrangements. Each works on the frames of the windows in the area, so it
// needs neither the main window nor a recipe.

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

class QMdiArea;
class QMdiSubWindow;

namespace recipe {

// Where a new window of `size` goes in `area`: `step` down and right of the newest window
// (`last`), or the top left when there is none or the window would not fit whole there.
QPoint cascadePlace(const QRect& area, const std::optional<QRect>& last, const QSize& size,
                    int step);

// Cascade: every window that is not minimised gets its own size back, and the area lays them
// overlapping, each down and right of the one before.
void cascade(QMdiArea& area, const QList<QMdiSubWindow*>& frames);

// Tile: the windows that are not minimised one above the other across the full width of the
// area, in equal heights, the most recently active (first of `byActivation`) on top.
void tile(QMdiArea& area, const QList<QMdiSubWindow*>& byActivation);

// Minimize All: from the last of `byActivation` to the first, so the active window goes last.
void minimizeAll(const QList<QMdiSubWindow*>& byActivation);

// Arrange Icons: the minimised windows side by side along the bottom of the area, from the
// left, in the order given.
void arrangeIcons(QMdiArea& area, const QList<QMdiSubWindow*>& frames);

} // namespace recipe
