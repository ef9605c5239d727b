/*
 * Finds the password for one send and afterwards brings the keyring into line with the server's
 * answer. obtainLogin comes first: its Login carries the account key and the two flags that
 * settleLogin weighs against the result.
 */
#include "mail/MailLogin.h"

#include "mail/PasswordPrompt.h"

namespace mail {

std::optional<Login> obtainLogin(QWidget* parent, Keyring& keyring, const ServerSettings& settings,
                                 const QString& server)
{
    Login login;
    login.account = keyringAccount(settings.userName, server, settings.port);
    if (std::optional<QString> kept = keyring.password(login.account)) {
        login.password = std::move(*kept);
        login.fromKeyring = true;
        return login;
    }
    const std::optional<PasswordAnswer> answer = askPassword(parent, settings.userName, server);
    if (!answer)
        return std::nullopt;
    login.password = std::move(answer->password);
    login.remember = answer->remember;
    return login;
}

void settleLogin(Keyring& keyring, const Login& login, const SendResult& result)
{
    // A refused password that was typed leaves the keyring alone. One from the keyring has
    // remember false, so success does not store it again.
    if (result.loginRefused && login.fromKeyring)
        keyring.forget(login.account); // asked for again at the next send
    else if (result.loggedIn && login.remember)
        keyring.remember(login.account, login.password.get());
}

} // namespace mail
