/*
 * Turns the personal dictionary's list of words into the bytes of its file and back, and moves
 * those bytes from and to disk. The two functions on bytes touch no file, and the two on paths
 * wrap them. Reading answers a failure with an empty list, while writing lets platform::IoError
 * out to its caller.
 */
#include "spelling/PersonalWords.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/SmallFile.h"
#include "platform/TextFileFormat.h"

#include <QSet>

namespace spelling {
namespace {

// Far more words than anyone adds by hand.
constexpr qsizetype kLargestFile = 4 * 1024 * 1024;

} // namespace

QString personalWordsPath(const QString& programDir)
{
    return programDir + QStringLiteral("/personal.dic");
}

QStringList personalWordsOf(QByteArrayView bytes)
{
    const std::optional<QString> text = platform::TextFileFormat::decodeFile(bytes);
    if (!text)
        return {};
    QStringList words;
    QSet<QString> seen;
    for (QStringView line : QStringView(*text).split(u'\n')) {
        // The split is at the line feed alone, so a line written here still ends in its carriage
        // return. Trimming takes that off, and the empty piece after the last line end is dropped
        // below.
        const QString word = line.trimmed().toString();
        if (!word.isEmpty() && !seen.contains(word)) {
            seen.insert(word);
            words << word;
        }
    }
    return words;
}

QByteArray personalWordsBytes(const QStringList& words)
{
    QString text;
    for (const QString& w : words)
        text += w + QStringLiteral("\r\n");
    const platform::TextFileFormat utf8{.encoding = platform::TextFileFormat::Encoding::Utf8,
                                        .hasMark = true};
    return utf8.mark().toByteArray() + utf8.encode(text);
}

QStringList readPersonalWords(const QString& path)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = platform::readSmallFile(path, kLargestFile);
    } catch (const platform::IoError&) {
        return {};
    }
    return bytes ? personalWordsOf(*bytes) : QStringList();
}

void writePersonalWords(const QString& path, const QStringList& words)
{
    platform::AtomicFile file(path);
    if (!file.open())
        platform::throwErrno();
    file.write(personalWordsBytes(words));
    file.commit();
}

} // namespace spelling
