#pragma once
// The desktop's keyring (the Secret Service, through QtKeychain), where the mail server's
// password is kept when the user asks for it. Nothing is ever written anywhere else: with no
// keyring service the password is simply not remembered. What passes through the keyring's own
// library and the desktop bus on the way is theirs to keep or overwrite.

#include <QString>
#include <optional>

namespace mail {

class Keyring
{
public:
    virtual ~Keyring() = default;
    // The password kept for `account`; nothing when none is kept or there is no keyring.
    virtual std::optional<QString> password(const QString& account) = 0;
    // False when it could not be kept (no keyring service, refused).
    virtual bool remember(const QString& account, const QString& password) = 0;
    virtual void forget(const QString& account) = 0;
};

// The account under which a login is kept: user name, server and port.
QString keyringAccount(const QString& userName, const QString& server, quint16 port);

// The Secret Service of the desktop session. Each call waits for the service's answer, with
// the user interface going on.
class DesktopKeyring : public Keyring
{
public:
    std::optional<QString> password(const QString& account) override;
    bool remember(const QString& account, const QString& password) override;
    void forget(const QString& account) override;
};

} // namespace mail
