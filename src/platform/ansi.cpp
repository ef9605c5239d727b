#include "platform/ansi.h"

#include <array>

namespace platform::ansi {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the undefined ones map to themselves.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte for a character, or -1.
int lookup(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u)
            return 0x80 + i;
    }
    return -1;
}

// Whether the text holds only characters on which Windows-1252 and Latin-1 agree (below 0x80 and
// 0xA0 to 0xFF), so that Qt's fast conversions apply.
bool latin1Only(QStringView text)
{
    const char16_t* s = text.utf16();
    unsigned other = 0; // written without branches, so the compiler can vectorise the loop
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const unsigned u = s[i];
        other |= unsigned(u - 0x80u < 0x20u) | unsigned(u > 0xFFu);
    }
    return !other;
}

} // namespace

char16_t charOf(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        dst[i] = charOf(src[i]);
    }
    return out;
}

QByteArray encode(QStringView text)
{
    if (latin1Only(text))
        return text.toLatin1();

    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    const char16_t* src = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            dst[i] = char(u);
        } else {
            const int b = lookup(u);
            dst[i] = b < 0 ? '?' : char(b);
        }
    }
    return out;
}

bool representable(QChar c)
{
    return lookup(c.unicode()) >= 0;
}

bool encodable(QStringView text)
{
    if (latin1Only(text))
        return true;
    for (QChar c : text) {
        if (lookup(c.unicode()) < 0)
            return false;
    }
    return true;
}

char byteOf(QChar c)
{
    const int b = lookup(c.unicode());
    return b < 0 ? '?' : char(b);
}

QString fieldText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (fieldChar(c))
            out.append(c);
    }
    return out;
}

} // namespace platform::ansi
