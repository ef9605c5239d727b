#pragma once
// UTF-8, the form of the program's files whose text Windows-1252 cannot hold; such a file
// begins with the byte-order mark. Decoding is strict: bytes that are not well-formed UTF-8 (a
// stray or missing continuation byte, an overlong form, an encoded surrogate, a value past
// U+10FFFF) give no text at all, never a text with replacement characters in it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace platform::utf8 {

// The byte-order mark, EF BB BF.
inline constexpr QByteArrayView kMark("\xEF\xBB\xBF", 3);

// The text of well-formed UTF-8 bytes, or none. A U+FEFF at the start is kept as a character:
// the mark is the file readers' business, not the decoder's.
std::optional<QString> decode(QByteArrayView bytes);

// Whether decode would give a text for these bytes: the same check, without making the text.
bool wellFormed(QByteArrayView bytes);

// The UTF-8 bytes of a text that holds no lone surrogate (no field does).
QByteArray encode(QStringView text);

// Whether the byte can only continue a character (10xxxxxx).
inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The bytes a character takes that begins with this byte: 1 for ASCII (and for a byte that
// begins none, which wellFormed refuses), else 2 to 4.
inline int sequenceLength(unsigned char lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The code point at `p` in well-formed UTF-8, moving `p` past it. A character cut short by `end`
// (which well-formed bytes never hold) gives U+FFFD and moves `p` to `end`, never past it.
inline char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    const int more = sequenceLength(b) - 1;
    if (more == 0 || end - p < more) {
        p = end;
        return 0xFFFD;
    }
    char32_t c = b & (0x3F >> more);
    for (int i = 0; i < more; ++i)
        c = c << 6 | (*p++ & 0x3F);
    return c;
}

// The bytes without a character that they end in the middle of (as a read cut off at a bound
// leaves it); all of them when they end on a character's end.
QByteArrayView wholeCharacters(QByteArrayView bytes);

} // namespace platform::utf8
