#pragma once
// The "Outgoing Mail Server" dialog of the mail dialog's "Server Settings..." button: port,
// connection security, authentication and user name. Choosing a security fills the port it
// usually goes with unless the user set another; a password is offered only with security.

#include "mail/ServerSettings.h"
#include "ui_ServerSettingsDialog.h"

#include <QDialog>

class TServerSettings : public QDialog, private Ui::TServerSettings
{
    Q_OBJECT
public:
    explicit TServerSettings(QWidget* parent = nullptr);

    void setSettings(const ::mail::ServerSettings& settings);
    ::mail::ServerSettings settings() const;

private:
    void SecurityChange(int index);
    void AuthenticationChange(int index);

    ::mail::Security shownSecurity_ = ::mail::Security::None;
};
