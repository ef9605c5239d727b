#pragma once
// The personal dictionary: the words the user added, one a line, in personal.dic beside
// mjl.ini. Read and written like the other settings files, through the program's text codec,
// the small-file reader and an atomic save; written in UTF-8 (behind the byte-order mark, as the
// codec marks UTF-8), so a word of any language keeps its letters.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace spelling {

QString personalWordsPath(const QString& programDir);

// The words in the file, in its order, without empty lines or repeats. A missing, unreadable
// or malformed file holds none.
QStringList readPersonalWords(const QString& path);

// Raises platform::IoError with the system's text; the old file is kept then.
void writePersonalWords(const QString& path, const QStringList& words);

// The words of a file's bytes, and the bytes of a file of words: what the two above read and
// write.
QStringList personalWordsOf(QByteArrayView bytes);
QByteArray personalWordsBytes(const QStringList& words);

} // namespace spelling
