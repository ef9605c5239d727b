/*
 * Turns a print style into four lines of text and back, and reads and writes the file that holds
 * them. Reading goes from a bounded read through parsePrintStyle, which checks each line before it
 * builds a style, so a caller gets either a complete style or none. The line order is fixed by
 * printStyleBytes and read back by index, so the two functions must change together.
 */
#include "print/PrintStyleFile.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/SmallFile.h"
#include "platform/TextFileFormat.h"

#include <QRegularExpression>

namespace print {
namespace {

// Far more than four values take.
constexpr qsizetype kReadLimit = 4096;
constexpr int kMinSize = 8;
constexpr int kMaxSize = 36;

const QString kCannotWrite =
    QStringLiteral("File could not be written to!  Please make sure you have enough drive space.");

// Indexed by the value of TitleStyle, so the order must match the enum. A new style needs an entry
// here and a higher bound in styleOfName.
const char* const kStyleNames[] = {"Normal", "Bold", "Italic", "Underline"};

QString nameOf(TitleStyle style)
{
    return QString::fromLatin1(kStyleNames[int(style)]);
}

std::optional<TitleStyle> styleOfName(QStringView name)
{
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kStyleNames[i]))
            return TitleStyle(i);
    return std::nullopt;
}

// A font name: not empty, no control character.
bool validName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

QString printStyleFilePath()
{
    return platform::programDir() + QStringLiteral("/printstyle.ini");
}

QByteArray printStyleBytes(const PrintStyle& style)
{
    const QString text = style.PrintFontName + QStringLiteral("\r\n") +
                         style.PrintFontColor.name(QColor::HexRgb) + QStringLiteral("\r\n") +
                         QString::number(style.PrintFontSize) + QStringLiteral("\r\n") +
                         nameOf(style.PrintFontStyle) + QStringLiteral("\r\n");
    return platform::TextFileFormat::encodeFile(text);
}

std::optional<PrintStyle> parsePrintStyle(QByteArrayView bytes)
{
    // Cut before decoding, so bytes after the mark cannot make the file invalid. In UTF-8 the byte
    // 0x1A is never part of a longer character.
    const qsizetype eof = bytes.indexOf('\x1a');
    if (eof >= 0)
        bytes = bytes.first(eof);
    const std::optional<QString> decoded = platform::TextFileFormat::decodeFile(bytes);
    if (!decoded)
        return std::nullopt;
    const QString& text = *decoded;

    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() == 5 && lines.last().isEmpty())
        lines.removeLast(); // the last line's own end
    // Four lines with a final line end split into five parts and lose the empty one above; without
    // that end they split into four. Both are accepted.
    if (lines.size() != 4)
        return std::nullopt;
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    // At most two digits are allowed, so toInt cannot overflow. The range is checked separately:
    // "99" matches here but is refused below, while "08" passes as 8.
    static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,2}$"));
    if (!validName(lines[0]) || !colour.match(lines[1]).hasMatch() ||
        !number.match(lines[2]).hasMatch())
        return std::nullopt;
    const int size = lines[2].toInt();
    const std::optional<TitleStyle> style = styleOfName(lines[3]);
    if (size < kMinSize || size > kMaxSize || !style)
        return std::nullopt;
    PrintStyle out;
    out.PrintFontName = lines[0];
    out.PrintFontColor = QColor(lines[1]);
    out.PrintFontSize = size;
    out.PrintFontStyle = *style;
    return out;
}

std::optional<PrintStyle> readPrintStyleFile(const QString& path)
{
    try {
        // Asking for one byte more than the limit tells a file of exactly 4096 bytes, which is
        // accepted, from a longer one, which counts as broken.
        const std::optional<QByteArray> bytes = platform::readSmallFile(path, kReadLimit + 1);
        if (!bytes || bytes->size() > kReadLimit)
            return std::nullopt;
        return parsePrintStyle(*bytes);
    } catch (const platform::IoError&) {
        return std::nullopt; // unreadable: the defaults, as for a missing file
    }
}

void writePrintStyleFile(const QString& path, const PrintStyle& style, platform::Dialogs& dialogs)
{
    for (;;) {
        // Constructed inside the loop, so each retry starts with a new file object.
        platform::AtomicFile out(path);
        if (out.open()) {
            out.write(printStyleBytes(style));
            out.commit();
            return;
        }
        if (dialogs.message(platform::BoxKind::Error, kCannotWrite,
                            platform::Buttons::AbortRetry) != platform::Answer::Retry)
            return;
    }
}

} // namespace print
