#pragma once
// A plain UTF-8 decoder for the harnesses to check the program's against, written from the
// table of well-formed byte sequences in the Unicode standard (Table 3-7), one code point at a
// time.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

// The code point at data[at], moving `at` past it; none when the bytes there are not a
// well-formed sequence (a sequence cut short by the end counts as not well-formed).
inline std::optional<char32_t> nextCodePoint(const uint8_t* data, size_t size, size_t& at)
{
    const uint8_t b = data[at];
    if (b < 0x80) {
        ++at;
        return b;
    }
    size_t length = 0;
    char32_t value = 0;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return std::nullopt;
    }
    for (size_t k = 1; k < length; ++k) {
        if (at + k >= size)
            return std::nullopt;
        const uint8_t c = data[at + k];
        if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
            return std::nullopt;
        value = value << 6 | (c & 0x3F);
    }
    at += length;
    return value;
}

// The code points of the whole byte string, or none.
inline std::optional<std::u32string> decodeUtf8(const uint8_t* data, size_t size)
{
    std::u32string out;
    for (size_t at = 0; at < size;) {
        const auto c = nextCodePoint(data, size, at);
        if (!c)
            return std::nullopt;
        out += *c;
    }
    return out;
}

// The UTF-16 text of code points, a U+FEFF at the start kept (Qt's own conversions drop it).
inline QString fromCodePoints(const std::u32string& points)
{
    QString out;
    for (char32_t c : points) {
        if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

} // namespace fuzz
