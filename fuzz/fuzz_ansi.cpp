// The codecs of the program's files. Windows-1252 against a table written out here from the
// code page itself: every byte decodes to its character and encodes back to itself; arbitrary
// UTF-16 (lone surrogates included) encodes one byte per code unit, '?' for what the code page
// lacks; representable, encodable, byteOf and fieldText agree with the table. UTF-8 against a
// plain decoder written from the standard's table of well-formed sequences: the same bytes are
// refused, the same text comes out of the others and encodes back to the same bytes; and the
// field rule keeps exactly what UTF-8 can carry back.

#include "Check.h"

#include "Utf8Reference.h"

#include "platform/FieldText.h"
#include "platform/ansi.h"
#include "platform/utf8.h"

#include <array>

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined and
// stand for the control characters of the same value.
constexpr std::array<char16_t, 32> kCodePage = {
    u'€', 0x0081, u'‚',   u'ƒ', u'„',   u'…',   u'†', u'‡',   u'ˆ', u'‰', u'Š',
    u'‹', u'Œ',   0x008D, u'Ž', 0x008F, 0x0090, u'‘', u'’',   u'“', u'”', u'•',
    u'–', u'—',   u'˜',   u'™', u'š',   u'›',   u'œ', 0x009D, u'ž', u'Ÿ'};

char16_t codePageChar(uint8_t b)
{
    return b >= 0x80 && b < 0xA0 ? kCodePage[b - 0x80] : char16_t(b);
}

// The byte of a character, or -1 when the code page lacks it.
int byteFor(char16_t u)
{
    for (int b = 0; b < 256; ++b) {
        if (codePageChar(uint8_t(b)) == u)
            return b;
    }
    return -1;
}

std::array<int, 65536> byteTable()
{
    std::array<int, 65536> table;
    for (int u = 0; u < 65536; ++u)
        table[size_t(u)] = byteFor(char16_t(u));
    return table;
}

const std::array<int, 65536>& table()
{
    static const std::array<int, 65536> t = byteTable();
    return t;
}

void checkEveryByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = platform::ansi::decode(all);
    FUZZ_CHECK(text.size() == 256);
    for (int b = 0; b < 256; ++b) {
        FUZZ_CHECK(text[b].unicode() == codePageChar(uint8_t(b)));
        FUZZ_CHECK(platform::ansi::charOf(uint8_t(b)) == codePageChar(uint8_t(b)));
        FUZZ_CHECK(platform::ansi::representable(text[b]));
        FUZZ_CHECK(uint8_t(platform::ansi::byteOf(text[b])) == b);
    }
    FUZZ_CHECK(platform::ansi::encode(text) == all);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    checkEveryByte();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::ansi;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Bytes round-trip.
    const QString decoded = decode(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size());
    for (size_t i = 0; i < size; ++i)
        FUZZ_CHECK(decoded[qsizetype(i)].unicode() == codePageChar(data[i]));
    FUZZ_CHECK(encode(decoded) == bytes);

    // The same input read as UTF-16 code units.
    QString units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units += QChar(char16_t(data[i] | data[i + 1] << 8));
    const QByteArray encoded = encode(units);
    FUZZ_CHECK(encoded.size() == units.size());
    QString kept;
    bool every = true;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const int b = table()[units[i].unicode()];
        every = every && b >= 0;
        FUZZ_CHECK(representable(units[i]) == (b >= 0));
        FUZZ_CHECK(uint8_t(encoded[i]) == (b >= 0 ? b : '?'));
        FUZZ_CHECK(uint8_t(byteOf(units[i])) == (b >= 0 ? b : '?'));
        const bool field = b > 0 && b != 26;
        FUZZ_CHECK(fieldChar(units[i]) == field);
        if (field)
            kept += units[i];
    }
    FUZZ_CHECK(fieldText(units) == kept);
    FUZZ_CHECK(encodable(units) == every);
    // What a field keeps always survives the trip through bytes.
    FUZZ_CHECK(decode(encode(kept)) == kept);

    // The bytes as UTF-8.
    const std::optional<std::u32string> points = fuzz::decodeUtf8(data, size);
    const std::optional<QString> text = platform::utf8::decode(bytes);
    FUZZ_CHECK(text.has_value() == points.has_value());
    if (text) {
        FUZZ_CHECK(*text == fuzz::fromCodePoints(*points));
        FUZZ_CHECK(platform::utf8::encode(*text) == bytes);
        // A code point at a time, as the recipe book reads well-formed fields.
        std::u32string stepped;
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        while (p < data + size)
            stepped += platform::utf8::nextCodePoint(p, data + size);
        FUZZ_CHECK(stepped == *points);
    } else {
        // Bytes that are not well-formed are never read past their end.
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        while (p < data + size)
            platform::utf8::nextCodePoint(p, data + size);
        FUZZ_CHECK(p == data + size);
    }
    // A read cut off anywhere loses at most the character it cut, and only a character.
    const QByteArrayView whole = platform::utf8::wholeCharacters(bytes);
    FUZZ_CHECK(bytes.size() - whole.size() < 4);
    if (points) {
        FUZZ_CHECK(whole.size() == bytes.size());
        for (qsizetype cut = std::max<qsizetype>(0, bytes.size() - 3); cut < bytes.size(); ++cut)
            FUZZ_CHECK(
                platform::utf8::wellFormed(platform::utf8::wholeCharacters(bytes.first(cut))));
    }

    // The UTF-16 units in a field of any language: all but NUL, byte 26 and lone surrogates
    // stay, and what stays goes through UTF-8 and back unchanged.
    QString any;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QChar c = units[i];
        if (c.isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate()) {
            any += c;
            any += units[++i];
        } else if (!c.isSurrogate() && c.unicode() != 0 && c.unicode() != 26) {
            any += c;
        }
    }
    FUZZ_CHECK(platform::keptText(units, platform::FieldChars::Any, false) == any);
    FUZZ_CHECK(platform::utf8::decode(platform::utf8::encode(any)) == any);
    // A one-line field also leaves out line breaks and what disguises a line: the C1 controls,
    // the line and paragraph separators, the bidirectional embeddings, overrides and isolates.
    QString one;
    for (QChar c : any) {
        const char16_t u = c.unicode();
        const bool disguises = (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029 ||
                               (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (c != u'\r' && c != u'\n' && !disguises)
            one += c;
    }
    FUZZ_CHECK(platform::keptText(units, platform::FieldChars::Any, true) == one);
    return 0;
}
