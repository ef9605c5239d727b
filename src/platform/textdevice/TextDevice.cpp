#include "platform/textdevice/TextDevice.h"

#include <algorithm>
#include <utility>

namespace platform::textdevice {

TextDevice::~TextDevice()
{
    if (open_)
        surface_.abortJob();
}

void TextDevice::setFont(const DeviceFont& font)
{
    font_ = font;
    if (open_)
        surface_.setFont(font_);
}

bool TextDevice::open()
{
    if (open_)
        return false;
    if (!surface_.beginJob())
        return false;
    open_ = true;
    area_ = surface_.printableArea();
    pos_ = QPoint(0, 0);
    lineHeight_ = 0;
    surface_.setFont(font_);
    return true;
}

bool TextDevice::close()
{
    if (!open_)
        return true;
    open_ = false;
    return surface_.endJob();
}

void TextDevice::fail()
{
    open_ = false;
    surface_.abortJob();
    throw DeviceError();
}

void TextDevice::write(const QString& text)
{
    if (!open_)
        return;
    QString run;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u != u'\r' && u != u'\n' && u != u'\f' && u != u'\t') {
            run.append(c);
            continue;
        }
        writeRun(std::exchange(run, QString()));
        if (u == u'\n')
            nextLine();
        else if (u == u'\f')
            newPage();
        else if (u == u'\t')
            tab();
    }
    writeRun(run);
}

void TextDevice::writeRun(QString run)
{
    while (!run.isEmpty()) {
        const int width = surface_.textWidth(run);
        if (pos_.x() + width <= area_.width()) {
            draw(run);
            pos_.rx() += width;
            return;
        }
        // The longest beginning that fits: widths grow with the number of characters.
        qsizetype lo = 0, hi = run.size() - 1;
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (pos_.x() + surface_.textWidth(run.left(mid)) <= area_.width())
                lo = mid;
            else
                hi = mid - 1;
        }
        qsizetype fits = lo;
        // A line takes at least one character, so a character wider than the page still ends.
        if (fits == 0 && pos_.x() == 0)
            fits = 1;
        if (fits > 0) {
            draw(run.left(fits));
            run.remove(0, fits);
        }
        nextLine();
    }
}

void TextDevice::draw(const QString& piece)
{
    surface_.drawText(pos_, piece);
    const int height = surface_.textHeight();
    if (height > lineHeight_)
        lineHeight_ = height + 2;
}

void TextDevice::nextLine()
{
    // A line on which nothing was written counts the font's character height, also in the
    // page-break test, so no text lands below the printable area.
    const int height = lineHeight_ > 0 ? lineHeight_ : surface_.textHeight();
    pos_ = QPoint(0, pos_.y() + height);
    lineHeight_ = 0;
    if (pos_.y() > area_.height() - 2 * height)
        newPage();
}

void TextDevice::newPage()
{
    if (!surface_.newPage())
        fail();
    pos_ = QPoint(0, 0);
    lineHeight_ = 0;
}

void TextDevice::tab()
{
    const int step = std::max(1, 8 * surface_.averageCharWidth());
    const int x = pos_.x() + step - ((pos_.x() + step + 1) % step) + 1;
    if (x > area_.width())
        nextLine();
    else
        pos_.rx() = x;
}

} // namespace platform::textdevice
