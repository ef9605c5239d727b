#include "platform/utf8.h"

#include <QStringDecoder>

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

QByteArray encode(QStringView text)
{
    return text.toUtf8();
}

} // namespace platform::utf8
