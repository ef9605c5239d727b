#pragma once
// A read, write or close that fails after a file was opened raises IoError with the system's
// text for the error. Every command runs inside runCommand, which shows it in the standard error
// box, so the command ends there and the program goes on.

#include <QString>
#include <exception>
#include <functional>

namespace platform {

class Dialogs;

class IoError : public std::exception
{
public:
    explicit IoError(QString systemText);
    const QString& text() const { return text_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString text_;
    QByteArray what_;
};

// The system's text for an errno value.
QString systemText(int errnoValue);

// Throws IoError with the system's text for the current errno.
[[noreturn]] void throwErrno();

// Runs one command; an IoError ends it and is shown in the standard error box.
void runCommand(Dialogs& dialogs, const std::function<void()>& command);

} // namespace platform
