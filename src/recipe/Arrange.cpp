#include "recipe/Arrange.h"

namespace recipe {

QPoint cascadePlace(const QRect& area, const std::optional<QRect>& last, const QSize& size,
                    int step)
{
    if (!last)
        return area.topLeft();
    const QRect next(last->topLeft() + QPoint(step, step), size);
    return area.contains(next) ? next.topLeft() : area.topLeft();
}

} // namespace recipe
