/*
 * Turns bytes of unknown encoding into text that a recipe field can hold. decodeRecipeLines has
 * guessEncoding choose one encoding for all the lines together, so a line with a single odd byte
 * is settled by its neighbours, and then decodes each line with it. The guess is UTF-8 when every
 * line is well-formed; otherwise each byte from 128 up is scored in both code pages and the higher
 * sum wins. fieldFit applies the same filter to text that is already decoded.
 */
#include "interchange/ImportText.h"

#include "platform/ansi.h"
#include "platform/utf8.h"

namespace interchange {
namespace {

// Code page 437, bytes 128 to 255.
constexpr char16_t kDos437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

char16_t charIn(unsigned char byte, SourceEncoding encoding)
{
    // Both code pages agree with ASCII below 128, so the table starts there: byte 0x82 is entry 2,
    // é.
    if (byte < 0x80)
        return byte;
    return encoding == SourceEncoding::Dos437 ? kDos437[byte - 0x80] : platform::ansi::charOf(byte);
}

// Signs a recipe uses: degrees, fractions, quotes and dashes, money.
bool recipeSign(char16_t c)
{
    static constexpr char16_t kSigns[] = {u'°', u'½', u'¼', u'¾', u'±', u'’', u'‘', u'“', u'”',
                                          u'–', u'—', u'…', u'•', u'·', u'×', u'¢', u'£', u'€',
                                          u'¥', u'²', u'³', u'¿', u'¡', u'«', u'»', u'µ'};
    for (char16_t s : kSigns) {
        if (s == c)
            return true;
    }
    return false;
}

bool asciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool asciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool asciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// How well the byte at `i` reads as text in that encoding, judged by its neighbours: a
// lower-case letter inside a lower-case word, a degree sign after a number, and so on.
int fit(QByteArrayView line, qsizetype i, SourceEncoding encoding)
{
    // The cast matters where char is signed: byte 0x82 would otherwise be a negative number.
    const QChar c(charIn(uchar(line[i]), encoding));
    // Neighbours are compared as raw bytes, and the ends of the line count as blanks. A neighbour
    // that is itself above 127 is neither letter nor digit to these tests.
    const char before = i > 0 ? line[i - 1] : ' ';
    const char after = i + 1 < line.size() ? line[i + 1] : ' ';
    if (recipeSign(c.unicode()))
        return 2;
    if (c.isLetter()) {
        // Tells a degree sign from a letter: in "350" followed by byte 0xF8, code page 437 reads °
        // and scores 2, while Windows-1252 reads ø beside a digit and scores -1.
        if (asciiDigit(before) || asciiDigit(after))
            return -1;
        // Byte 0x8A between "cr" and "me" is è in code page 437 and scores 2; in Windows-1252 it
        // is Š, a capital between small letters, and scores -1 below.
        if (c.isLower() && (asciiLower(before) || asciiLower(after)))
            return 2;
        if (c.isUpper() && (asciiLower(before) && asciiLower(after)))
            return -1; // a capital inside a word
        return asciiLetter(before) || asciiLetter(after) ? 1 : 0;
    }
    const char16_t u = c.unicode();
    // Byte 0xC0 is À in Windows-1252 but a box corner in code page 437, which costs the DOS
    // reading 2 points.
    if (u < 0xA0 || (u >= 0x2500 && u < 0x25A0))
        return -2; // a control character, a line or block for boxes
    return 0;
}

// A tab counts as a control character here, so callers turn it into a blank before they ask.
bool dropped(char16_t c)
{
    // Control characters, C0 and C1, NUL and byte 26 among them, and the byte-order mark.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF;
}

} // namespace

SourceEncoding guessEncoding(const QList<QByteArray>& lines)
{
    bool high = false;
    bool utf8 = true;
    for (const QByteArray& line : lines) {
        for (char b : line) {
            if (uchar(b) >= 0x80) {
                high = true;
                break;
            }
        }
        // One ill-formed line rules out UTF-8 for all of them.
        if (utf8 && !platform::utf8::wellFormed(line))
            utf8 = false;
    }
    if (!high)
        return SourceEncoding::Windows1252; // plain ASCII reads the same in all three
    if (utf8)
        return SourceEncoding::Utf8;
    int dos = 0;
    int windows = 0;
    for (const QByteArray& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (uchar(line[i]) < 0x80)
                continue;
            dos += fit(line, i, SourceEncoding::Dos437);
            windows += fit(line, i, SourceEncoding::Windows1252);
        }
    }
    // A tie, such as no evidence either way, goes to Windows-1252.
    return dos > windows ? SourceEncoding::Dos437 : SourceEncoding::Windows1252;
}

QString decodeLine(QByteArrayView line, SourceEncoding encoding)
{
    if (encoding == SourceEncoding::Utf8) {
        if (const auto text = platform::utf8::decode(line))
            return fieldFit(*text);
        // Changes only this call's copy, so the other lines keep the encoding chosen for them.
        encoding = SourceEncoding::Windows1252; // a line on its own that is not
    }
    QString out;
    out.reserve(line.size());
    for (char b : line) {
        const char16_t c = charIn(uchar(b), encoding);
        if (c == u'\t')
            out += QLatin1Char(' ');
        else if (!dropped(c))
            out += QChar(c);
    }
    return out;
}

QString fieldFit(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair is taken whole and the index moves past its second half; left for the next round,
        // that half would look lone and be dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            continue; // lone: no file carries it
        } else if (c == u'\t') {
            out += QLatin1Char(' ');
        } else if (!dropped(c.unicode())) {
            out += c;
        }
    }
    return out;
}

QStringList decodeRecipeLines(const QList<QByteArray>& raw)
{
    const SourceEncoding encoding = guessEncoding(raw);
    QStringList lines;
    lines.reserve(raw.size());
    for (const QByteArray& r : raw) {
        QString t = decodeLine(r, encoding);
        // Tabs are blanks by now, so they go from the end too. Leading blanks stay, and an empty
        // line keeps its place in the list.
        while (!t.isEmpty() && t.back() == u' ')
            t.chop(1);
        lines << t;
    }
    return lines;
}

} // namespace interchange
