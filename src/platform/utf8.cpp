#include "platform/utf8.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstring>

namespace platform::utf8 {

std::optional<QString> decode(QByteArrayView bytes)
{
    // Stateless: a character cut off at the end is an error, not something left for later.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool wellFormed(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // The well-formed sequences: the second byte's range depends on the first, which rules
        // out overlong forms, surrogates and values past U+10FFFF.
        int more;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= more; ++i) {
            if (!isContinuation(p[i]))
                return false;
        }
        p += more + 1;
    }
    return true;
}

QByteArrayView wholeCharacters(QByteArrayView bytes)
{
    // The last byte that is not a continuation, looking back no further than a character goes.
    qsizetype lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4 &&
           isContinuation(static_cast<unsigned char>(bytes[lead - 1])))
        --lead;
    if (lead == 0)
        return bytes;
    const int length = sequenceLength(static_cast<unsigned char>(bytes[lead - 1]));
    return bytes.size() - (lead - 1) < length ? bytes.first(lead - 1) : bytes;
}

QByteArray encode(QStringView text)
{
    return text.toUtf8();
}

} // namespace platform::utf8
