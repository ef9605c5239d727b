#pragma once
// What the TLS and login tests share.

#include <QString>

int runSecuredTests(int argc, char** argv);
int runSecuredDialogTests(int argc, char** argv);
int runHostileTlsTests(int argc, char** argv);
int runBesideTests(int argc, char** argv);

inline const QString kSmtpFailure = QStringLiteral("Error: Error SMTP Send Failure");
inline const QString kSendFailed = QStringLiteral(
    "Error: Send was a failure, please double check your out-going (SMTP) mail server or your "
    "internet connections.");
