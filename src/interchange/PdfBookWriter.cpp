#include "interchange/PdfBookWriter.h"

#include "interchange/PdfLinks.h"
#include "platform/textdevice/PdfSurface.h"
#include "platform/textdevice/TextDevice.h"
#include "print/RecipePrint.h"

#include <QBuffer>
#include <QPdfWriter>

namespace interchange {
namespace {

using platform::textdevice::DeviceFont;
using platform::textdevice::TextDevice;

DeviceFont bodyFont(const print::PrintStyle& style)
{
    DeviceFont font;
    font.name = style.PrintFontName;
    font.color = style.PrintFontColor;
    font.size = style.PrintFontSize;
    return font;
}

// The book's pages: the text keeps clear of a band at the foot, where each page gets its
// number. Measuring, it draws nothing and turns no real page, so a layout can be tried for the
// page it ends on.
class BookSurface : public platform::textdevice::PdfSurface
{
public:
    BookSurface(QPdfWriter& writer, const print::PrintStyle& style, bool measuring)
        : PdfSurface(writer), numberFont_(bodyFont(style)), measuring_(measuring)
    {}

    QSize printableArea() const override
    {
        const QSize whole = PdfSurface::printableArea();
        return QSize(whole.width(), whole.height() - band_);
    }
    bool beginJob() override
    {
        pages_ = 0;
        if (!PdfSurface::beginJob())
            return false;
        setFont(numberFont_);
        band_ = 2 * textHeight();
        return true;
    }
    bool newPage() override
    {
        if (!measuring_)
            return PdfSurface::newPage();
        ++pages_;
        return true;
    }
    void drawText(QPoint topLeft, QStringView text) override
    {
        if (!measuring_)
            PdfSurface::drawText(topLeft, text);
    }
    int currentPage() const { return measuring_ ? pages_ : page(); }

protected:
    void finishPage() override
    {
        if (measuring_)
            return;
        QPainter& p = painter();
        p.save();
        QFont f(numberFont_.name);
        f.setPointSize(std::max(1, numberFont_.size));
        p.setFont(f);
        p.setPen(numberFont_.color);
        const QSize whole = PdfSurface::printableArea();
        p.drawText(QRect(0, whole.height() - band_, whole.width(), band_),
                   Qt::AlignHCenter | Qt::AlignBottom, QString::number(page() + 1));
        p.restore();
    }

private:
    DeviceFont numberFont_;
    bool measuring_;
    int band_ = 0;
    int pages_ = 0;
};

struct Layout
{
    QList<int> starts;    // the page each recipe begins on, counting from 0
    QList<PdfLink> links; // the contents lines
};

DeviceFont titleFont(const print::PrintStyle& style)
{
    DeviceFont font = bodyFont(style);
    font.size = style.PrintFontSize + 2;
    font.bold = style.PrintFontStyle == print::TitleStyle::Bold;
    font.italic = style.PrintFontStyle == print::TitleStyle::Italic;
    font.underline = style.PrintFontStyle == print::TitleStyle::Underline;
    return font;
}

// The contents: its title, then a line for each recipe with the page it begins on. Returns the
// pages it took.
int writeContents(TextDevice& device, BookSurface& surface, const QList<ExportRecipe>& recipes,
                  const print::PrintStyle& style, const QList<int>& starts, QList<PdfLink>& links)
{
    device.setFont(titleFont(style));
    device.write(contentsTitle);
    device.writeLine();
    device.setFont(bodyFont(style));
    links.clear();
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        const int page = surface.currentPage();
        const int top = device.position().y();
        device.write(recipes[i].fields.name + QStringLiteral("  ") +
                     QString::number(starts.value(i) + 1));
        device.writeLine();
        // A line that went on over the foot of the page links from its first part.
        const int bottom = surface.currentPage() == page ? device.position().y()
                                                         : surface.printableArea().height();
        links << PdfLink{page, QRect(0, top, surface.printableArea().width(), bottom - top),
                         starts.value(i)};
    }
    return surface.currentPage() + 1;
}

// Thrown when the step told the writer to stop.
struct Stopped
{
};

// Each recipe from a new page; the page each begins on, counting from the first page written.
// The steps of this pass count on from `stepsBefore`.
QList<int> writeRecipes(TextDevice& device, BookSurface& surface,
                        const QList<ExportRecipe>& recipes, const print::PrintStyle& style,
                        bool fromNewPage, const ExportStep& step, qsizetype stepsBefore)
{
    QList<int> starts;
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        if (i > 0 || fromNewPage)
            device.write(QStringLiteral("\f"));
        starts << surface.currentPage();
        print::writeRecipe(device, recipes[i].fields, style);
        if (!step(stepsBefore + i + 1, 2 * recipes.size()))
            throw Stopped{};
    }
    return starts;
}

// A job on a writer of its own, measured only.
template <typename Write>
bool measure(const print::PdfPage& page, const print::PrintStyle& style, Write write)
{
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    QPdfWriter writer(&scratch);
    print::setUpWriter(writer, page, QString());
    BookSurface surface(writer, style, true);
    TextDevice device(surface);
    if (!device.open())
        return false;
    write(device, surface);
    return device.close();
}

} // namespace

QByteArray pdfBook(const QList<ExportRecipe>& recipes, const print::PrintStyle& style,
                   const print::PdfPage& page, const ExportStep& step)
{
    const QString title =
        recipes.size() == 1 ? recipes.first().fields.name : QStringLiteral("Recipes");
    try {
        // Where each recipe begins after the first: each begins a page, so that does not depend
        // on the contents before them.
        QList<int> offsets;
        if (!measure(page, style, [&](TextDevice& device, BookSurface& surface) {
                offsets = writeRecipes(device, surface, recipes, style, false, step, 0);
            }))
            return {};
        // The contents' length, measured until the page numbers it names leave it as long.
        Layout layout;
        int contentsPages = 1;
        for (int round = 0; round < 4; ++round) {
            layout.starts.clear();
            for (int offset : offsets)
                layout.starts << contentsPages + offset;
            int measured = 0;
            if (!measure(page, style, [&](TextDevice& device, BookSurface& surface) {
                    measured =
                        writeContents(device, surface, recipes, style, layout.starts, layout.links);
                }))
                return {};
            if (measured == contentsPages)
                break;
            contentsPages = measured;
        }

        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            print::setUpWriter(writer, page, title);
            BookSurface surface(writer, style, false);
            TextDevice device(surface);
            if (!device.open())
                return {};
            writeContents(device, surface, recipes, style, layout.starts, layout.links);
            writeRecipes(device, surface, recipes, style, true, step, recipes.size());
            if (!device.close())
                return {};
        }
        return withLinks(pdf, layout.links, page);
    } catch (const platform::textdevice::DeviceError&) {
        return {};
    } catch (const Stopped&) {
        return {};
    }
}

} // namespace interchange
