#pragma once
// The text device's surface on a PDF file: QPainter on a QPdfWriter, in the writer's device
// units, with the painter's origin at the top-left corner of the printable area (the page less
// its margins). The writer writes to whatever device it was made on; an abandoned job leaves
// that device holding a PDF that must not be used.

#include "platform/textdevice/PaintedSurface.h"

class QPdfWriter;

namespace platform::textdevice {

class PdfSurface : public PaintedSurface
{
public:
    explicit PdfSurface(QPdfWriter& writer) : writer_(writer) {}
    ~PdfSurface() override;

    bool beginJob() override;
    bool newPage() override;
    bool endJob() override;
    void abortJob() override;
    QSize printableArea() const override;

    // The page being written, counting from 0 at the job's first page.
    int page() const { return page_; }

protected:
    // Called once a page holds all its text, before the next begins or the job ends: a
    // surface that adds to every page (a page number) draws here.
    virtual void finishPage() {}

private:
    QPdfWriter& writer_;
    int page_ = 0;
};

} // namespace platform::textdevice
