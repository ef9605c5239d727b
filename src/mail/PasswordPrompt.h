#pragma once
// Asks for the mail server's password at a send: the password (never shown) and whether to
// remember it in the keyring.

#include "platform/Secret.h"

#include <QString>
#include <optional>

class QWidget;

namespace mail {

struct PasswordAnswer
{
    platform::SecretText password;
    bool remember = false;
};

// Nothing when the user cancels. The password's field gives its text up: the answer holds the
// only copy, overwritten when it goes.
std::optional<PasswordAnswer> askPassword(QWidget* parent, const QString& userName,
                                          const QString& server);

} // namespace mail
