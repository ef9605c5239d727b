#pragma once
// Asks for the mail server's password at a send: the password (never shown) and whether to
// remember it in the keyring.

#include <QString>
#include <optional>

class QWidget;

namespace mail {

struct PasswordAnswer
{
    QString password;
    bool remember = false;
};

// Nothing when the user cancels.
std::optional<PasswordAnswer> askPassword(QWidget* parent, const QString& userName,
                                          const QString& server);

} // namespace mail
