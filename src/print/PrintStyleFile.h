#pragma once
// The print style file "printstyle.ini" in the program directory, beside mjl.ini: the print style
// chosen in the options dialog, kept between runs. Four lines, each ended by CR LF: the font name,
// the colour as #rrggbb, the size in points (8 to 36), and the title style ("Normal", "Bold",
// "Italic" or "Underline"). Windows-1252, or UTF-8 behind the byte-order mark when the font name
// holds a character that Windows-1252 has not. Read as the other settings files are: a line ends
// at LF or CR LF, and a byte 26 ends the file.
//
// A file that is missing, cannot be read or holds anything else (a value out of its range, a line
// too few or too many, UTF-8 that is not well formed) counts as none: the print style keeps its
// defaults.

#include "print/PrintStyle.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace platform {
class Dialogs;
}

namespace print {

// Where the file lives: in the program directory.
QString printStyleFilePath();

// The file's bytes for a print style, and the print style those bytes hold (none when they are
// broken).
QByteArray printStyleBytes(const PrintStyle& style);
std::optional<PrintStyle> parsePrintStyle(QByteArrayView bytes);

// The print style kept in the file at `path`; none when it is missing, unreadable or broken.
std::optional<PrintStyle> readPrintStyleFile(const QString& path);

// Replaces the file at `path` atomically. When it cannot be created (or may not be written), asks
// Abort or Retry with the view settings file's message for as long as the user retries; the old
// file is then untouched. A failure while writing raises platform::IoError.
void writePrintStyleFile(const QString& path, const PrintStyle& style, platform::Dialogs& dialogs);

} // namespace print
