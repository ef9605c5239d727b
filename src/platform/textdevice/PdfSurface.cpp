/*
 * Runs a PDF job in which each completed page passes through finishPage() before the writer moves
 * on.
 */
#include "platform/textdevice/PdfSurface.h"

#include <QPdfWriter>

namespace platform::textdevice {

PdfSurface::~PdfSurface()
{
    if (painter_.isActive())
        abortJob();
}

bool PdfSurface::beginJob()
{
    if (painter_.isActive())
        return false;
    page_ = 0;
    return painter_.begin(&writer_);
}

bool PdfSurface::newPage()
{
    // Comes before the page turn and the count, so the hook draws on the old page and page() still
    // gives its number.
    finishPage();
    if (!writer_.newPage())
        return false;
    ++page_;
    return true;
}

bool PdfSurface::endJob()
{
    if (!painter_.isActive())
        return false;
    // The last page has no newPage() after it.
    finishPage();
    return painter_.end();
}

void PdfSurface::abortJob()
{
    if (painter_.isActive())
        painter_.end();
}

QSize PdfSurface::printableArea() const
{
    return QSize(writer_.width(), writer_.height());
}

} // namespace platform::textdevice
