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

} // namespace platform::utf8
