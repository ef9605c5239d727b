#pragma once
// The program's SMTP client: one message to one recipient over one connection. With no
// security and no login it speaks the plain dialogue of HELO; otherwise EHLO, TLS at once or
// after STARTTLS, and a login by password (AUTH PLAIN or LOGIN) over TLS only.

#include "mail/MailMessage.h"
#include "mail/ServerSettings.h"
#include "platform/Secret.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <ctime>
#include <functional>

class QWidget;

namespace platform {
class Dialogs;
}

namespace mail {

struct SmtpOptions
{
    quint16 port = 25;
    Security security = Security::None;
    // A login, when `login` is set: UTF-8 bytes. The password is never shown, written or
    // logged, and overwritten when the last copy of the options goes.
    bool login = false;
    QByteArray userName;
    platform::SecretBytes password;
    std::chrono::milliseconds connectTimeout{30'000};
    std::chrono::milliseconds sendTimeout{60'000}; // each send of a text
    // Each reply, and each TLS handshake.
    std::chrono::milliseconds replyTimeout{60'000};
    // The server may take its time once the message is in (RFC 5321: 10 minutes).
    std::chrono::milliseconds endOfDataTimeout{600'000};
    // The clock of the Date line.
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    // The unique part of the Message-ID.
    std::function<QByteArray()> uniquePart = [] { return randomUniquePart(); };
};

// Where a send is, for whoever shows it.
enum class SendStep { Connecting, Securing, LoggingIn, Sending, Waiting };

// Called on the thread that sends.
struct SendObserver
{
    std::function<void(SendStep)> step;
    // The bytes of the message (header and body as they go out, end of data included), then
    // each part of them as it has gone.
    std::function<void(qint64)> total;
    std::function<void(qint64)> sent;
    // While this descriptor is readable the send is abandoned, up to the end of data.
    int cancelDescriptor = -1;
};

struct SendResult
{
    enum Outcome { Sent, Failed, Cancelled };
    Outcome outcome = Failed;
    // The text of the failure's error box.
    QString error;
    bool loggedIn = false;
    bool loginRefused = false;

    bool sent() const { return outcome == Sent; }
    explicit operator bool() const { return sent(); }
};

// The options of a send to the server these settings describe (its port, its security and, for
// a login by password, the user name), the rest (time-outs, clock) as in `base`.
SmtpOptions smtpOptions(const ServerSettings& settings, SmtpOptions base = {});

// Why a send is refused before anything is asked for or connected: a login by password over a
// connection that is not secured. Empty when nothing stands in the way.
QString refusalBeforeSending(Security security, bool login);

// Sends the message to `server` and tells what became of it; shows nothing. True (Sent) once
// the server has accepted the message, whatever happens at QUIT.
SendResult deliverMail(const QByteArray& server, const MessageFields& message,
                       const SmtpOptions& options, const SendObserver& observer = {});

// The one way a message is sent (SendWithProgress.cpp): to the outgoing mail server `server`;
// every value is bytes in the message's character set (Windows-1252 unless it says UTF-8), the
// body with CR LF line breaks. A server name holding CR, LF or NUL is an invalid host name, and
// any other value holding one is refused as a failed send, before anything is connected. The
// dialogue runs on a worker thread while the user interface goes on; once it takes a moment a
// progress window over `parent` (when there is one) shows it and offers Cancel. A failure is
// shown in an error box of its own before the result is returned. Sent once the server has
// accepted the message, whatever happens at QUIT.
SendResult SendMail(platform::Dialogs& dialogs, const QByteArray& server,
                    const MessageFields& message, const SmtpOptions& options = {},
                    QWidget* parent = nullptr);

} // namespace mail
