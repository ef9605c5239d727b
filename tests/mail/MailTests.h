#pragma once
// The groups of the mail test program.

#include "MailDialogFixture.h"
#include "MessageCheck.h"

#include "mail/Mailu.h"

#include <QByteArrayList>
#include <QString>

// What the dialog's tests share: the clock and Message-ID fixed, a server that takes the
// message, the box of a failed send.
namespace dialogtest {

inline const QString kSmtpFailure = QStringLiteral("Error: Error SMTP Send Failure");
inline const QString kSendFailed = QStringLiteral(
    "Error: Send was a failure, please double check your out-going (SMTP) mail server or your "
    "internet connections.");

inline mail::SmtpOptions optionsFor(quint16 port)
{
    mail::SmtpOptions options;
    options.port = port;
    options.now = [] { return mailcheck::kSent; };
    options.uniquePart = [] { return mailcheck::kUniquePart; };
    options.replyTimeout = std::chrono::seconds(20);
    return options;
}

inline QByteArrayList goodScript()
{
    return {"220 ready\r\n",    "250 hello\r\n",       "250 sender ok\r\n", "250 recipient ok\r\n",
            "354 go ahead\r\n", "250 queued as 1\r\n", "221 bye\r\n"};
}

} // namespace dialogtest
