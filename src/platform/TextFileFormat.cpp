/*
 * Picks one of two encodings and converts between bytes and text. A read passes through detect(),
 * body() and decode(); a write through forFile(), mark() and encode(). The mark is the only link
 * between the two, as nothing else in a file tells its encoding.
 */
#include "platform/TextFileFormat.h"

#include "platform/ansi.h"
#include "platform/utf8.h"

#include <algorithm>

namespace platform {
namespace {

// What the mark's three bytes read as in Windows-1252.
constexpr QStringView kMarkAsWindows1252(u"\u00EF\u00BB\u00BF");

bool allFit(std::initializer_list<QStringView> texts)
{
    return std::all_of(texts.begin(), texts.end(),
                       [](QStringView text) { return ansi::encodable(text); });
}

} // namespace

TextFileFormat TextFileFormat::detect(QByteArrayView bytes)
{
    if (bytes.startsWith(utf8::kMark))
        return {.encoding = Encoding::Utf8, .hasMark = true};
    return {};
}

TextFileFormat TextFileFormat::forFile(std::initializer_list<QStringView> texts)
{
    // The size test comes first because an empty list has no first text to dereference.
    const bool beginsAsTheMark = texts.size() > 0 && texts.begin()->startsWith(kMarkAsWindows1252);
    if (allFit(texts) && !beginsAsTheMark)
        return {};
    return {.encoding = Encoding::Utf8, .hasMark = true};
}

TextFileFormat TextFileFormat::forStream(std::initializer_list<QStringView> texts)
{
    if (allFit(texts))
        return {};
    return {.encoding = Encoding::Utf8, .hasMark = false};
}

QByteArrayView TextFileFormat::mark() const
{
    return hasMark ? utf8::kMark : QByteArrayView();
}

QByteArrayView TextFileFormat::body(QByteArrayView bytes) const
{
    const QByteArrayView m = mark();
    // A form without a mark gives an empty one, which matches any bytes and cuts off nothing.
    // Bytes that lack an expected mark also stay whole.
    return bytes.startsWith(m) ? bytes.sliced(m.size()) : bytes;
}

bool TextFileFormat::wellFormed(QByteArrayView bytes) const
{
    return !isUtf8() || utf8::wellFormed(bytes);
}

std::optional<QString> TextFileFormat::decode(QByteArrayView bytes) const
{
    if (isUtf8())
        return utf8::decode(bytes);
    return ansi::decode(bytes);
}

QByteArray TextFileFormat::encode(QStringView text) const
{
    return isUtf8() ? utf8::encode(text) : ansi::encode(text);
}

std::optional<QString> TextFileFormat::decodeFile(QByteArrayView bytes)
{
    const TextFileFormat format = detect(bytes);
    // The mark goes first, since decode() expects none: EF BB BF 41 is cut to 41 and reads "A".
    return format.decode(format.body(bytes));
}

QByteArray TextFileFormat::encodeFile(QStringView text)
{
    const TextFileFormat format = forFile({text});
    // An empty text fits Windows-1252, so it makes an empty file.
    return format.mark().toByteArray() + format.encode(text);
}

} // namespace platform
