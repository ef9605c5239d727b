#include "platform/Secret.h"

#include <string.h>

namespace platform {
namespace {

// The value's characters first, then its spare room: grown to all the room it has (which moves
// nothing but what is already overwritten) and overwritten again.
template <typename T> void overwrite(T& value)
{
    // A shared buffer (or Qt's static empty one) is not ours to overwrite; data() would copy it.
    if (!value.isDetached() || value.capacity() == 0)
        return;
    explicit_bzero(value.data(), size_t(value.size()) * sizeof(*value.data()));
    value.resize(value.capacity());
    explicit_bzero(value.data(), size_t(value.size()) * sizeof(*value.data()));
}

} // namespace

void wipe(QString& text)
{
    overwrite(text);
    text = QString();
}

void wipe(QByteArray& bytes)
{
    overwrite(bytes);
    bytes = QByteArray();
}

} // namespace platform
