/*
 * Makes one QPrinter at the first request and swaps it for a new one with the same settings when a
 * job has left it in a state other than idle. The swap destroys the old object, so a reference
 * from an earlier get() must not be used after recover().
 */
#include "print/CurrentPrinter.h"

namespace print {

QPrinter& CurrentPrinter::get()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void CurrentPrinter::recover()
{
    if (!printer_ || printer_->printerState() == QPrinter::Idle)
        return;
    const QPrinter& old = *printer_;
    auto fresh = std::make_unique<QPrinter>();
    // Native output is identified by its printer name, other output by format and file name.
    if (old.outputFormat() == QPrinter::NativeFormat) {
        fresh->setPrinterName(old.printerName());
    } else {
        fresh->setOutputFormat(old.outputFormat());
        fresh->setOutputFileName(old.outputFileName());
    }
    fresh->setPageLayout(old.pageLayout());
    fresh->setFullPage(old.fullPage());
    fresh->setCopyCount(old.copyCount());
    fresh->setCollateCopies(old.collateCopies());
    fresh->setColorMode(old.colorMode());
    fresh->setDuplex(old.duplex());
    fresh->setPageOrder(old.pageOrder());
    fresh->setPaperSource(old.paperSource());
    printer_ = std::move(fresh);
}

} // namespace print
