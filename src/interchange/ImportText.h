#pragma once
// The text of files from other programs, which name no encoding: UTF-8 when the bytes are
// well-formed UTF-8, else the older of the two code pages such files were written in, the DOS
// one (437) or Windows-1252, whichever reads as text. What no recipe field can hold (control
// characters, NUL, byte 26, a byte-order mark) is left out; a tab becomes a blank.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace interchange {

enum class SourceEncoding { Utf8, Windows1252, Dos437 };

// The encoding in which these lines (one recipe's, say) read best.
SourceEncoding guessEncoding(const QList<QByteArray>& lines);

// One line's text in that encoding, without the characters a field cannot hold.
QString decodeLine(QByteArrayView line, SourceEncoding encoding);

// One recipe's lines, each decoded in the encoding they read best in together, without the
// blanks at their ends.
QStringList decodeRecipeLines(const QList<QByteArray>& lines);

// One line of text from a decoder that knew its encoding (JSON, XML, HTML), made fit for a field
// the same way (a line break is a control character too: split lines first).
QString fieldFit(QStringView text);

} // namespace interchange
