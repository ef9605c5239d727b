#include "platform/textdevice/PainterSurface.h"

#include <QPrinter>

namespace platform::textdevice {

PainterSurface::~PainterSurface()
{
    if (painter_.isActive())
        abortJob();
}

bool PainterSurface::beginJob()
{
    if (painter_.isActive())
        return false;
    if (!painter_.begin(&printer_))
        return false;
    if (printer_.printerState() == QPrinter::Error) {
        abortJob();
        return false;
    }
    return true;
}

bool PainterSurface::newPage()
{
    return printer_.newPage() && printer_.printerState() != QPrinter::Error;
}

bool PainterSurface::endJob()
{
    if (!painter_.isActive())
        return false;
    const bool ended = painter_.end();
    return ended && printer_.printerState() != QPrinter::Error &&
           printer_.printerState() != QPrinter::Aborted;
}

void PainterSurface::abortJob()
{
    printer_.abort();
    if (painter_.isActive())
        painter_.end();
}

QSize PainterSurface::printableArea() const
{
    return QSize(printer_.width(), printer_.height());
}

void PainterSurface::setFont(const DeviceFont& font)
{
    QFont f(font.name);
    f.setPointSize(std::max(1, font.size));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    painter_.setFont(f);
    painter_.setPen(font.color);
    metrics_.emplace(painter_.fontMetrics());
}

int PainterSurface::textWidth(QStringView text) const
{
    return metrics_ ? metrics_->horizontalAdvance(text.toString()) : 0;
}

int PainterSurface::textHeight() const
{
    return metrics_ ? metrics_->height() : 0;
}

int PainterSurface::averageCharWidth() const
{
    return metrics_ ? metrics_->averageCharWidth() : 0;
}

void PainterSurface::drawText(QPoint topLeft, QStringView text)
{
    if (metrics_)
        painter_.drawText(topLeft.x(), topLeft.y() + metrics_->ascent(), text.toString());
}

} // namespace platform::textdevice
