#pragma once
// What the surfaces that paint with QPainter share: the font, its metrics, and text drawn at a
// point, in the device's own units with the painter's origin at the top-left corner of the
// printable area. Each surface says how its job begins, turns a page and ends.

#include "platform/textdevice/Surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <optional>

namespace platform::textdevice {

class PaintedSurface : public Surface
{
public:
    void setFont(const DeviceFont& font) override;
    int textWidth(QStringView text) const override;
    int textHeight() const override;
    int averageCharWidth() const override;
    void drawText(QPoint topLeft, QStringView text) override;

    // The painter of the running job, for what is drawn besides the text.
    QPainter& painter() { return painter_; }

protected:
    QPainter painter_;
    std::optional<QFontMetrics> metrics_;
};

} // namespace platform::textdevice
