#pragma once
// What the TLS and login tests share.

#include <QString>

inline const QString kSmtpFailure = QStringLiteral("Error: Error SMTP Send Failure");
inline const QString kSendFailed = QStringLiteral(
    "Error: Send was a failure, please double check your out-going (SMTP) mail server or your "
    "internet connections.");
