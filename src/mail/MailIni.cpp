/*
 * Reads and writes a small settings file of five text lines, one value to a line. Reading takes a
 * bounded piece of the file, ends it at a byte 26, decodes what is left and splits it at LF.
 * Writing encodes the five values in the same order, which is all that ties a line to its field,
 * and replaces the file through an AtomicFile.
 */
#include "mail/MailIni.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/SmallFile.h"
#include "platform/TextFileFormat.h"
#include "platform/utf8.h"

#include <cerrno>

namespace mail {
namespace {

constexpr qsizetype kReadLimit = 64 * 1024;
constexpr int kLines = 5;

// What a one-line mail field may hold: no control character, no line break.
QString fieldValue(QStringView line)
{
    QString text = line.toString();
    // Lines are split at LF alone, so the CR of a CR LF is still here and goes with the other
    // control characters.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

// The file's text: UTF-8 after the mark, or Windows-1252. UTF-8 that is not well formed is an
// error, never a text with characters put in its place.
QString fileText(QByteArrayView bytes, bool cutByTheBound)
{
    const platform::TextFileFormat format = platform::TextFileFormat::detect(bytes);
    QByteArrayView body = format.body(bytes);
    // The bound may fall inside a UTF-8 character; without this trim, decode would reject a
    // well-formed file for its broken tail.
    if (cutByTheBound && format.isUtf8())
        body = platform::utf8::wholeCharacters(body);
    std::optional<QString> text = format.decode(body);
    if (!text)
        throw platform::IoError(platform::systemText(EILSEQ));
    return *text;
}

} // namespace

QString mailIniPath()
{
    return platform::programDir() + QStringLiteral("/mail.ini");
}

std::optional<MailSettings> readMailIni(const QString& path)
{
    std::optional<QByteArray> read = platform::readSmallFile(path, kReadLimit);
    if (!read)
        return std::nullopt;
    const bool cut = read->size() == kReadLimit;
    QByteArrayView bytes = *read;
    const qsizetype eof = bytes.indexOf('\x1a');
    if (eof >= 0)
        bytes = bytes.first(eof);
    // Once a byte 26 has ended the text, the bound no longer decides where it stops.
    const QString text = fileText(bytes, cut && eof < 0);

    QString values[kLines];
    qsizetype start = 0;
    // "a\r\nb" gives "a" and "b"; start is then 5, past the size of 4, and the other three values
    // stay empty.
    for (int i = 0; i < kLines && start < text.size(); ++i) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        values[i] = fieldValue(QStringView(text).sliced(start, end - start));
        start = end + 1;
    }
    return MailSettings{.server = values[0],
                        .fromAddress = values[1],
                        .toAddress = values[2],
                        .fromName = values[3],
                        .toName = values[4]};
}

bool writeMailIni(const QString& path, const MailSettings& s)
{
    platform::AtomicFile file(path);
    if (!file.open())
        return false;
    const QString* values[] = {&s.server, &s.fromAddress, &s.toAddress, &s.fromName, &s.toName};
    // Chosen from all five values together, since one mark at the start speaks for the whole file.
    const platform::TextFileFormat format = platform::TextFileFormat::forFile(
        {s.server, s.fromAddress, s.toAddress, s.fromName, s.toName});
    QByteArray bytes = format.mark().toByteArray();
    for (const QString* value : values)
        bytes += format.encode(*value) + "\r\n";
    file.write(bytes);
    file.commit();
    return true;
}

} // namespace mail
