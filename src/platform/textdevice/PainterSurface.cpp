/*
 * Runs a print job by pairing the painter's begin and end with the printer's own state, which is
 * checked at each step because a printer can fail while the painter still reports success.
 */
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
    // The abort precedes end(), which would otherwise finish the job normally and let the pages
    // print.
    printer_.abort();
    if (painter_.isActive())
        painter_.end();
}

QSize PainterSurface::printableArea() const
{
    return QSize(printer_.width(), printer_.height());
}

} // namespace platform::textdevice
