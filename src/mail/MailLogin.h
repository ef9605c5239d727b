#pragma once
// The password of a send that logs in: taken from the keyring when it holds one, else asked
// for; afterwards kept in the keyring when the user asked for that and the server took it, and
// forgotten when the server refused the one the keyring gave.

#include "mail/Keyring.h"
#include "mail/Mailu.h"
#include "mail/ServerSettings.h"
#include "platform/Secret.h"

#include <optional>

class QWidget;

namespace mail {

struct Login
{
    QString account;
    platform::SecretText password; // overwritten when the login goes
    bool fromKeyring = false;
    bool remember = false;
};

// Nothing when the user cancels the question.
std::optional<Login> obtainLogin(QWidget* parent, Keyring& keyring, const ServerSettings& settings,
                                 const QString& server);

void settleLogin(Keyring& keyring, const Login& login, const SendResult& result);

} // namespace mail
