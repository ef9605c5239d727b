#pragma once
// The printer as a text device: text written to it flows onto pages.
//
// Opening starts a print job and puts the writing position at the top-left corner of the
// printable area. Each piece of text is drawn at the writing position in the font set when it is
// written, and the position moves right by its width. A piece that would cross the right edge is
// cut after the last character that fits, and the rest goes on at the next line; a line always
// takes at least one character. Each line records its height: a piece taller than the recorded
// height sets it to the piece's height plus 2. Going to the next line moves down by the recorded
// height, or by the font's character height when nothing was written on the line; when the new
// position lies lower than the printable height less twice that height, a new page begins.
// A carriage return is ignored, a line feed goes to the next line, a form feed begins a page and
// a tab moves to the next tab position (every eight average characters).

#include "platform/textdevice/Surface.h"

#include <QString>
#include <stdexcept>

namespace platform::textdevice {

// A printer error while a job runs (a page that could not begin). The job has been abandoned.
class DeviceError : public std::runtime_error
{
public:
    DeviceError() : std::runtime_error("printer error") {}
};

class TextDevice
{
public:
    explicit TextDevice(Surface& surface) : surface_(surface) {}
    ~TextDevice();
    TextDevice(const TextDevice&) = delete;
    TextDevice& operator=(const TextDevice&) = delete;

    // The drawing font; it applies to text written after it is set and stays set after a job.
    const DeviceFont& font() const { return font_; }
    void setFont(const DeviceFont& font);

    // Starts a job; false (an input/output error) when it cannot start.
    bool open();
    bool isOpen() const { return open_; }
    // Writes text; throws DeviceError when a new page cannot begin.
    void write(const QString& text);
    // Writes a line break.
    void writeLine() { write(QStringLiteral("\r\n")); }
    // Ends the job; false when it did not finish. Closing a device that is not open does nothing.
    bool close();

    // The writing position, for tests.
    QPoint position() const { return pos_; }

private:
    // How many leading characters of a run fit in `room` device units, and their width.
    struct Fit
    {
        qsizetype count = 0;
        int width = 0;
    };
    Fit fitting(QStringView run, int room) const;
    void writeRun(QStringView run);
    void draw(QStringView piece);
    void nextLine();
    void newPage();
    void tab();
    void fail();

    Surface& surface_;
    DeviceFont font_;
    bool open_ = false;
    QSize area_;
    QPoint pos_;
    int lineHeight_ = 0;
    qsizetype lastCut_ = 0; // characters on the last line cut at the right edge, in this font
};

} // namespace platform::textdevice
