#pragma once
// A text device surface for tests: fixed metrics (every character is as wide as the font's size
// in points, the characters listed in `wide` three times as wide, and all twice as high), a page
// of a chosen size, failures on demand, a record of every piece drawn, with its job, page,
// position and font, and a count of the characters measured.

#include "platform/textdevice/Surface.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>

class RecordingSurface : public platform::textdevice::Surface
{
public:
    struct Drawn
    {
        int job;
        int page;
        QPoint at;
        QString text;
        platform::textdevice::DeviceFont font;
    };

    explicit RecordingSurface(QSize area = QSize(1000, 1000)) : area_(area) {}

    bool beginJob() override;
    bool newPage() override;
    bool endJob() override;
    void abortJob() override;
    QSize printableArea() const override { return area_; }
    void setFont(const platform::textdevice::DeviceFont& font) override { font_ = font; }
    int textWidth(QStringView text) const override;
    int textHeight() const override { return 2 * font_.size; }
    int averageCharWidth() const override { return font_.size; }
    void drawText(QPoint topLeft, QStringView text) override;

    // Failures: job numbers (from 0) that cannot begin; a page break that fails (counted over
    // the run, from 0); jobs that cannot end.
    QSet<int> failBegin;
    int failNewPage = -1;
    QSet<int> failEnd;
    // Runs as each job begins.
    std::function<void()> onBegin;

    // Characters three times as wide as the others.
    QString wide;
    // Characters measured so far, over every text measured.
    mutable qint64 measured = 0;

    QList<Drawn> drawn;
    int jobsBegun = 0;
    int jobsEnded = 0;
    int jobsAborted = 0;
    QList<int> pages; // pages of each job begun

    // The printed lines of one job: pieces on the same page and height joined left to right.
    QStringList lines(int job = 0) const;
    // The pieces of one job, as "page@x,y text" joined by " | ".
    QString layout(int job = 0) const;
    QList<Drawn> piecesOf(int job) const;

private:
    QSize area_;
    platform::textdevice::DeviceFont font_;
    bool active_ = false;
    int attempts_ = 0;
    int newPages_ = 0;
};
