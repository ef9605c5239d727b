#include "platform/TextGrowth.h"

#include <QLayout>
#include <QWidget>
#include <cmath>

namespace platform {
namespace {

constexpr double kLaidOutDpi = 96.0;

QRect grownRect(const QRect& r, double growth)
{
    // Both edges grow, so controls that met still meet and none that were apart overlap.
    const int left = grown(r.left(), growth);
    const int top = grown(r.top(), growth);
    return {left, top, grown(r.left() + r.width(), growth) - left,
            grown(r.top() + r.height(), growth) - top};
}

bool fixedSize(const QWidget& w)
{
    return w.minimumSize() == w.maximumSize();
}

} // namespace

double textGrowth(const QWidget& widget)
{
    return std::max(1.0, widget.logicalDpiY() / kLaidOutDpi);
}

int grown(int pixels, double growth)
{
    return int(std::lround(pixels * growth));
}

void growWithText(QWidget& form)
{
    const double growth = textGrowth(form);
    if (growth <= 1.0)
        return;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        // A form file's control has a name; the parts Qt makes inside a control (a list's edit
        // field, a memo's scroll bars) are placed by that control, and so is whatever a layout
        // holds.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QWidget* parent = w->parentWidget();
        if (parent && parent->layout() && parent->layout()->indexOf(w) >= 0)
            continue;
        const QRect r = grownRect(w->geometry(), growth);
        if (fixedSize(*w))
            w->setFixedSize(r.size());
        w->setGeometry(r);
    }
    const QSize size(grown(form.width(), growth), grown(form.height(), growth));
    if (fixedSize(form))
        form.setFixedSize(size);
    else
        form.resize(size);
}

} // namespace platform
