/*
 * Positions and sizes sub-window frames by plain arithmetic in viewport coordinates. One routine
 * only computes a point for its caller to use; the others change the frames directly and rely on
 * the caller's list order.
 */
#include "recipe/Arrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace recipe {

QPoint cascadePlace(const QRect& area, const std::optional<QRect>& last, const QSize& size,
                    int step)
{
    if (!last)
        return area.topLeft();
    // With a step of 30, a 450 by 380 window in an 800 by 600 area fits at (210, 210); at (240,
    // 240) it would end at 620, so it goes to the top left.
    const QRect next(last->topLeft() + QPoint(step, step), size);
    return area.contains(next) ? next.topLeft() : area.topLeft();
}

void cascade(QMdiArea& area, const QList<QMdiSubWindow*>& frames)
{
    for (QMdiSubWindow* f : frames) {
        if (!f->isMinimized())
            f->resize(f->sizeHint()); // after Tile changed it
    }
    area.cascadeSubWindows();
}

void tile(QMdiArea& area, const QList<QMdiSubWindow*>& byActivation)
{
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* f : byActivation) {
        if (!f->isMinimized())
            frames << f;
    }
    if (frames.isEmpty())
        return;
    const QRect space = area.viewport()->rect();
    // The division rounds down: 1000 pixels for three windows gives 333 each and leaves one free.
    const int height = std::max(1, space.height() / int(frames.size()));
    for (int i = 0; i < frames.size(); ++i) {
        frames[i]->showNormal();
        frames[i]->resize(space.width(), height);
        frames[i]->move(0, i * height);
    }
}

void minimizeAll(const QList<QMdiSubWindow*>& byActivation)
{
    for (qsizetype i = byActivation.size() - 1; i >= 0; --i)
        byActivation[i]->showMinimized();
}

void arrangeIcons(QMdiArea& area, const QList<QMdiSubWindow*>& frames)
{
    const QRect space = area.viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* f : frames) {
        if (!f->isMinimized())
            continue;
        // QRect's bottom() is the last row inside, hence the 1.
        f->move(x, space.bottom() + 1 - f->height());
        x += f->width();
    }
}

} // namespace recipe
