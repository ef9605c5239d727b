#pragma once
// The text device's surface on a real printer: QPainter on a QPrinter, in the printer's device
// units, with the painter's origin at the top-left corner of the printable area.

#include "platform/textdevice/PaintedSurface.h"

class QPrinter;

namespace platform::textdevice {

class PainterSurface : public PaintedSurface
{
public:
    explicit PainterSurface(QPrinter& printer) : printer_(printer) {}
    ~PainterSurface() override;

    bool beginJob() override;
    bool newPage() override;
    bool endJob() override;
    void abortJob() override;
    QSize printableArea() const override;

private:
    QPrinter& printer_;
};

} // namespace platform::textdevice
