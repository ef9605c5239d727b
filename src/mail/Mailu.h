#pragma once
// The program's SMTP client: one message to one recipient over one connection, in a single
// blocking call.

#include "mail/MailMessage.h"

#include <QByteArray>
#include <chrono>
#include <ctime>
#include <functional>

namespace platform {
class Dialogs;
}

namespace mail {

struct SmtpOptions
{
    // The dialog always uses port 25; tests talk to servers on other loopback ports.
    quint16 port = 25;
    std::chrono::milliseconds connectTimeout{30'000};
    std::chrono::milliseconds sendTimeout{60'000}; // each send of a text
    std::chrono::milliseconds replyTimeout{60'000};
    // The server may take its time once the message is in (RFC 5321: 10 minutes).
    std::chrono::milliseconds endOfDataTimeout{600'000};
    // The clock of the Date line.
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    // The unique part of the Message-ID.
    std::function<QByteArray()> uniquePart = [] { return randomUniquePart(); };
};

// Sends the message to the outgoing mail server `server`; every value is bytes in the message's
// character set (Windows-1252 unless it says UTF-8), the body with CR LF line breaks. A server
// name holding CR, LF or NUL is an invalid host name, and any other value holding one is refused
// as a failed send, before anything is connected. Each failure is shown in an error box of its
// own before false is returned. True once the server has accepted the message, whatever happens
// at QUIT.
bool SendMail(platform::Dialogs& dialogs, const QByteArray& server, const MessageFields& message,
              const SmtpOptions& options = {});

} // namespace mail
