#pragma once
// What the printer text device draws on: a print job of pages, a font with its metrics, and
// text drawn at a point. PainterSurface draws with QPainter on a QPrinter, PdfSurface on a PDF
// file; tests use a surface with fixed metrics that records what was drawn. All lengths are in
// device units.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

namespace platform::textdevice {

struct DeviceFont
{
    QString name;
    QColor color = QColor(0, 0, 0);
    int size = 12; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const DeviceFont&) const = default;
};

class Surface
{
public:
    virtual ~Surface() = default;

    // Starts a print job; false when it cannot start.
    virtual bool beginJob() = 0;
    // Ends the first page and begins the next; false on a printer error.
    virtual bool newPage() = 0;
    // Ends the job; false when it did not finish.
    virtual bool endJob() = 0;
    // Abandons a running job.
    virtual void abortJob() = 0;

    // The printable area of a page; its top-left corner is the point (0, 0).
    virtual QSize printableArea() const = 0;

    // The font of the text drawn and measured from now on.
    virtual void setFont(const DeviceFont& font) = 0;
    virtual int textWidth(QStringView text) const = 0;
    // The character height of the current font.
    virtual int textHeight() const = 0;
    virtual int averageCharWidth() const = 0;
    // Draws text whose top-left corner is at `topLeft`.
    virtual void drawText(QPoint topLeft, QStringView text) = 0;
};

} // namespace platform::textdevice
