#pragma once
// Reads text a line at a time from a device, holding at most one line and one buffer in memory
// however large the input. A line ends at LF, CR LF or a lone CR (text from any system); the line
// handed out has no break. A line longer than the bound is cut there, flagged, and the rest of
// it passed over, so no input can make a line of unbounded size.

#include <QByteArray>
#include <QIODevice>

namespace interchange {

class LineReader
{
public:
    LineReader(QIODevice& in, qsizetype mostLineBytes);

    // The next line, false once the input has ended. A read error raises platform::IoError
    // with the device's text.
    bool next(QByteArray& line);
    // Whether the line last handed out was cut at the bound.
    bool cut() const { return cut_; }
    // The number of the line last handed out, from 1.
    qint64 lineNumber() const { return lineNumber_; }
    // Bytes taken from the device so far.
    qint64 consumed() const { return consumed_; }

private:
    bool fill();

    QIODevice& in_;
    qsizetype most_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool ended_ = false;
    bool cut_ = false;
    qint64 lineNumber_ = 0;
    qint64 consumed_ = 0;
};

} // namespace interchange
