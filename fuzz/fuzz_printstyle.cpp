// The print style file's reader against a plain reading of its rules: a byte 26 ends the file;
// behind the byte-order mark it is UTF-8 and refused when not well-formed, else Windows-1252;
// four lines, each ended by LF (a CR before it goes with it), the last one's break optional: a
// font name with no control character, "#" and six hexadecimal digits, a size of one or two
// digits from 8 to 36, and one of the four title styles. What is read writes and reads back
// unchanged; and any font name the input makes (its bytes read both ways) is written in
// Windows-1252 exactly when that holds it and the file does not then begin as the mark does, and
// reads back as it was.

#include "Check.h"

#include "platform/ansi.h"
#include "print/PrintStyleFile.h"

#include <QStringList>

namespace {

using print::PrintStyle;
using print::TitleStyle;

const QByteArray kMark = "\xEF\xBB\xBF";

// Bytes as text: UTF-8 behind the mark, refused unless well-formed; else Windows-1252.
std::optional<QString> referenceText(QByteArray bytes)
{
    if (!bytes.startsWith(kMark))
        return platform::ansi::decode(bytes);
    // A letter in front, so that a second mark is kept as a character, not skipped.
    const QByteArray utf8 = "x" + bytes.mid(3);
    QString text = QString::fromUtf8(utf8);
    if (text.toUtf8() != utf8)
        return std::nullopt;
    return text.mid(1);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::optional<PrintStyle> reference(QByteArray bytes)
{
    if (const qsizetype eof = bytes.indexOf('\x1a'); eof >= 0)
        bytes.truncate(eof);
    const std::optional<QString> text = referenceText(bytes);
    if (!text)
        return std::nullopt;
    QStringList lines;
    QString line;
    for (QChar c : *text) {
        if (c == u'\n') {
            if (line.endsWith(u'\r'))
                line.chop(1);
            lines << line;
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty() || text->isEmpty() || !text->endsWith(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines << line;
    }
    if (lines.size() != 4)
        return std::nullopt;

    const QString& name = lines[0];
    if (name.isEmpty())
        return std::nullopt;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    const QString& colour = lines[1];
    if (colour.size() != 7 || colour[0] != u'#')
        return std::nullopt;
    for (int i = 1; i < 7; ++i)
        if (!isHexDigit(colour[i]))
            return std::nullopt;
    const QString& size = lines[2];
    if (size.isEmpty() || size.size() > 2)
        return std::nullopt;
    int points = 0;
    for (QChar c : size) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        points = points * 10 + (c.unicode() - u'0');
    }
    if (points < 8 || points > 36)
        return std::nullopt;
    const QStringList styles = {"Normal", "Bold", "Italic", "Underline"};
    const qsizetype style = styles.indexOf(lines[3]);
    if (style < 0)
        return std::nullopt;

    PrintStyle out;
    out.PrintFontName = name;
    out.PrintFontColor = QColor(colour);
    out.PrintFontSize = points;
    out.PrintFontStyle = TitleStyle(style);
    return out;
}

// Writes the style's file and checks its form, then reads it back.
void checkWritten(const PrintStyle& style)
{
    const QByteArray bytes = print::printStyleBytes(style);
    const QString& name = style.PrintFontName;
    const bool windows1252 =
        platform::ansi::encodable(name) && !name.startsWith(QStringView(u"\u00EF\u00BB\u00BF"));
    FUZZ_CHECK(bytes.startsWith(kMark) == !windows1252);
    const std::optional<PrintStyle> back = print::parsePrintStyle(bytes);
    FUZZ_CHECK(back.has_value());
    if (!(*back == style)) {
        fprintf(stderr, "wrote [%s], read [%s]\n", fuzz::shown(name).constData(),
                fuzz::shown(back->PrintFontName).constData());
        FUZZ_CHECK(!"what is written reads back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<PrintStyle> read = print::parsePrintStyle(bytes);
    const std::optional<PrintStyle> expected = reference(bytes);
    FUZZ_CHECK(read.has_value() == expected.has_value());
    if (read) {
        FUZZ_CHECK(*read == *expected);
        checkWritten(*read);
    }

    // The input's bytes as a font name, read as Windows-1252 and as UTF-8, without what a font
    // name may not hold.
    for (QString name : {platform::ansi::decode(bytes), QString::fromUtf8(bytes)}) {
        name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        if (name.isEmpty() || name.contains(QChar(0xFFFD)))
            continue;
        PrintStyle style;
        style.PrintFontName = name;
        checkWritten(style);
    }
    return 0;
}
