/*
 * Numbers every attempt to begin a job, failed ones included, and stamps each drawn piece with the
 * latest number, so one job's pieces can be picked out later. Pages count from 1 in `pages` but
 * from 0 in the pieces. lines() and layout() read the record back through piecesOf().
 */
#include "RecordingSurface.h"

#include <algorithm>

bool RecordingSurface::beginJob()
{
    const int job = attempts_++;
    if (active_ || failBegin.contains(job))
        return false;
    active_ = true;
    jobsBegun = job + 1;
    pages.append(1);
    if (onBegin)
        onBegin();
    return true;
}

bool RecordingSurface::newPage()
{
    if (newPages_++ == failNewPage)
        return false;
    ++pages.last();
    return true;
}

bool RecordingSurface::endJob()
{
    // Cleared before the failure check, so a job that cannot end still lets the next one begin.
    active_ = false;
    if (failEnd.contains(attempts_ - 1))
        return false;
    ++jobsEnded;
    return true;
}

void RecordingSurface::abortJob()
{
    active_ = false;
    ++jobsAborted;
}

int RecordingSurface::textWidth(QStringView text) const
{
    measured += text.size();
    int width = 0;
    // Goes by UTF-16 units, so an emoji made of two units counts as two characters.
    for (const QChar c : text)
        width += wide.contains(c) ? 3 * font_.size : font_.size;
    return width;
}

void RecordingSurface::drawText(QPoint topLeft, QStringView text)
{
    drawn.append(
        {attempts_ - 1, pages.isEmpty() ? 0 : pages.last() - 1, topLeft, text.toString(), font_});
}

QList<RecordingSurface::Drawn> RecordingSurface::piecesOf(int job) const
{
    QList<Drawn> out;
    for (const Drawn& d : drawn)
        if (d.job == job)
            out.append(d);
    return out;
}

QStringList RecordingSurface::lines(int job) const
{
    QList<Drawn> pieces = piecesOf(job);
    // Stable, so pieces at the same position keep the order they were drawn in.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Drawn& a, const Drawn& b) {
        return std::tuple(a.page, a.at.y(), a.at.x()) < std::tuple(b.page, b.at.y(), b.at.x());
    });
    QStringList out;
    int page = -1, y = -1;
    for (const Drawn& d : pieces) {
        if (d.page != page || d.at.y() != y)
            out.append(QString());
        page = d.page;
        y = d.at.y();
        out.last() += d.text;
    }
    return out;
}

QString RecordingSurface::layout(int job) const
{
    QStringList out;
    // The text goes in last, so a % in it is never taken for a placeholder.
    for (const Drawn& d : piecesOf(job))
        out << QStringLiteral("%1@%2,%3 %4").arg(d.page).arg(d.at.x()).arg(d.at.y()).arg(d.text);
    return out.join(QStringLiteral(" | "));
}
