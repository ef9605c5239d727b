#include "platform/textdevice/TextDevice.h"

#include <QTextBoundaryFinder>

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
    lastCut_ = 0;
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
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char16_t u = all[i].unicode();
        if (u != u'\r' && u != u'\n' && u != u'\f' && u != u'\t')
            continue;
        writeRun(all.mid(start, i - start));
        start = i + 1;
        if (u == u'\n')
            nextLine();
        else if (u == u'\f')
            newPage();
        else if (u == u'\t')
            tab();
    }
    writeRun(all.mid(start));
}

TextDevice::Fit TextDevice::fitting(QStringView run, int room) const
{
    // Widths grow with the number of characters. The search starts from the count the last cut
    // line took (or the room in average characters), brackets the answer and narrows the bracket
    // by the widths measured at its ends, halving it where that gains less. Every text measured
    // is about as long as the line, so a line costs in proportion to what goes on it, however
    // long the run.
    Fit fit;              // the longest beginning known to fit (none fits at first)
    qsizetype over = -1;  // the shortest beginning known not to fit, if any
    qint64 overWidth = 0; // and its width
    const qsizetype size = run.size();
    const auto measure = [&](qsizetype count) {
        const int width = surface_.textWidth(run.left(count));
        if (width <= room)
            fit = {count, width};
        else
            over = count, overWidth = width;
    };

    const qsizetype start =
        lastCut_ > 0 ? lastCut_ : room / std::max(1, surface_.averageCharWidth());
    measure(std::clamp<qsizetype>(start, 1, size));
    // Up from a beginning that fits, in growing steps, until one does not or the run ends.
    for (qsizetype step = 1; over < 0; step *= 2) {
        if (fit.count == size)
            return fit;
        const qsizetype estimate =
            fit.width > 0 ? fit.count + qint64(room - fit.width) * fit.count / fit.width + 1 : 0;
        measure(std::min(size, std::max(fit.count + step, estimate)));
    }
    bool halve = false;
    while (over - fit.count > 1) {
        const qsizetype gap = over - fit.count;
        qsizetype probe = fit.count + gap / 2;
        if (!halve && overWidth > fit.width)
            probe = fit.count + qint64(room - fit.width) * gap / (overWidth - fit.width);
        measure(std::clamp<qsizetype>(probe, fit.count + 1, over - 1));
        halve = 2 * (over - fit.count) > gap;
    }
    return fit;
}

void TextDevice::writeRun(QStringView run)
{
    // A cut never splits a character as a reader sees it: a pair of surrogates (an emoji), a
    // letter and its accents, a sequence of joined emoji.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
    qsizetype at = 0;
    while (at < run.size()) {
        const QStringView rest = run.mid(at);
        const Fit fit = fitting(rest, area_.width() - pos_.x());
        if (fit.count == rest.size()) {
            draw(rest);
            pos_.rx() += fit.width;
            return;
        }
        characters.setPosition(at + fit.count);
        qsizetype count =
            characters.isAtBoundary() ? fit.count : characters.toPreviousBoundary() - at;
        // A line takes at least one character, so a character wider than the page still ends.
        if (count <= 0 && pos_.x() == 0) {
            characters.setPosition(at);
            count = characters.toNextBoundary() - at;
        }
        if (pos_.x() == 0)
            lastCut_ = count;
        if (count > 0) {
            draw(rest.left(count));
            at += count;
        }
        nextLine();
    }
}

void TextDevice::draw(QStringView piece)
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
