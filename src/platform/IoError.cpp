#include "platform/IoError.h"

#include "platform/Dialogs.h"

#include <cerrno>
#include <cstring>

namespace platform {

IoError::IoError(QString systemText) : text_(std::move(systemText)), what_(text_.toUtf8()) {}

QString systemText(int errnoValue)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be in the buffer.
    const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

void throwErrno()
{
    throw IoError(systemText(errno));
}

void runCommand(Dialogs& dialogs, const std::function<void()>& command)
{
    try {
        command();
    } catch (const IoError& e) {
        dialogs.systemError(e.text());
    }
}

} // namespace platform
