#pragma once
// The text device's surface on a real printer: QPainter on a QPrinter, in the printer's device
// units, with the painter's origin at the top-left corner of the printable area.

#include "platform/textdevice/Surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <optional>

class QPrinter;

namespace platform::textdevice {

class PainterSurface : public Surface
{
public:
    explicit PainterSurface(QPrinter& printer) : printer_(printer) {}
    ~PainterSurface() override;

    bool beginJob() override;
    bool newPage() override;
    bool endJob() override;
    void abortJob() override;
    QSize printableArea() const override;
    void setFont(const DeviceFont& font) override;
    int textWidth(QStringView text) const override;
    int textHeight() const override;
    int averageCharWidth() const override;
    void drawText(QPoint topLeft, QStringView text) override;

private:
    QPrinter& printer_;
    QPainter painter_;
    std::optional<QFontMetrics> metrics_;
};

} // namespace platform::textdevice
