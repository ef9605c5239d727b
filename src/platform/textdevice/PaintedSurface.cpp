/*
 * Keeps the painter's font and the metrics taken from it in step; until setFont() runs, every
 * measure is 0 and drawText() draws nothing.
 */
#include "platform/textdevice/PaintedSurface.h"

#include <algorithm>

namespace platform::textdevice {

void PaintedSurface::setFont(const DeviceFont& font)
{
    QFont f(font.name);
    // Qt rejects point sizes of 0 or less.
    f.setPointSize(std::max(1, font.size));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    painter_.setFont(f);
    painter_.setPen(font.color);
    metrics_.emplace(painter_.fontMetrics());
}

int PaintedSurface::textWidth(QStringView text) const
{
    return metrics_ ? metrics_->horizontalAdvance(text.toString()) : 0;
}

int PaintedSurface::textHeight() const
{
    return metrics_ ? metrics_->height() : 0;
}

int PaintedSurface::averageCharWidth() const
{
    return metrics_ ? metrics_->averageCharWidth() : 0;
}

void PaintedSurface::drawText(QPoint topLeft, QStringView text)
{
    // QPainter places text by its baseline: a top of 100 with an ascent of 12 draws at 112.
    if (metrics_)
        painter_.drawText(topLeft.x(), topLeft.y() + metrics_->ascent(), text.toString());
}

} // namespace platform::textdevice
