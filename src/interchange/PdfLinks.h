#pragma once
// Links from one place of a PDF to a page of it, which Qt's PDF writer does not make: they are
// added to the finished file as an update of it (the way PDF lets a file be changed by what is
// appended to it), each page's list of annotations given the links that lie on it.

#include "print/RecipePdf.h"

#include <QByteArray>
#include <QList>
#include <QRect>

namespace interchange {

struct PdfLink
{
    int page = 0;   // the page the link is on, counting from 0
    QRect area;     // in the writer's device units, from the top-left corner of the printable area
    int target = 0; // the page it leads to, counting from 0
};

// `pdf` as Qt's PDF writer made it on `page`, with the links. The file unchanged when it is not
// laid out as that writer lays out a file (then it has no links).
QByteArray withLinks(const QByteArray& pdf, const QList<PdfLink>& links,
                     const print::PdfPage& page);

} // namespace interchange
