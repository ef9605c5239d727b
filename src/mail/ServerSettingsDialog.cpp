/*
 * Runs the form for the outgoing server's port, security and login, and keeps its dependent fields
 * in step. A caller fills it with setSettings, shows it and reads the outcome with settings; the
 * disk is not touched here. Combo box indexes are cast straight to and from the enums, so the
 * entries must stand in the order of the enumerators.
 */
#include "mail/ServerSettingsDialog.h"

#include <QPushButton>

using ::mail::Authentication;
using ::mail::Security;

TServerSettings::TServerSettings(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The user name drops what a one-line setting may not hold.
    connect(UserName, &QLineEdit::textEdited, this, [this](QString text) {
        // setText moves the cursor to the end, so the field is rewritten only when a character was
        // really dropped. It does not emit textEdited, so this does not call itself.
        const int before = text.size();
        text.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
        if (text.size() != before)
            UserName->setText(text);
    });
    connect(Security, &QComboBox::currentIndexChanged, this, &TServerSettings::SecurityChange);
    connect(Authentication, &QComboBox::currentIndexChanged, this,
            &TServerSettings::AuthenticationChange);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setSettings({});
}

void TServerSettings::setSettings(const ::mail::ServerSettings& settings)
{
    // With the former choice already equal to the new one, SecurityChange can only replace a usual
    // port by itself, so a stored port such as 2525 survives.
    shownSecurity_ = settings.security;
    Security->setCurrentIndex(int(settings.security));
    Port->setValue(settings.port);
    Authentication->setCurrentIndex(int(settings.authentication));
    UserName->setText(settings.userName);
    // The combo boxes emit nothing when their index stays the same, so both handlers are called by
    // hand to set what is enabled. The second reads the box, since the first may just have reset
    // it to None.
    SecurityChange(int(settings.security));
    AuthenticationChange(Authentication->currentIndex());
}

::mail::ServerSettings TServerSettings::settings() const
{
    ::mail::ServerSettings s;
    s.port = quint16(Port->value());
    s.security = ::mail::Security(Security->currentIndex());
    s.authentication = ::mail::Authentication(Authentication->currentIndex());
    s.userName = s.authentication == Authentication::Password ? UserName->text() : QString();
    return s;
}

void TServerSettings::SecurityChange(int index)
{
    // Example: with None and port 25, choosing STARTTLS gives 587, while port 2525 stays.
    const auto security = ::mail::Security(index);
    // A port the user chose stays; the usual port of the former choice follows the new one.
    if (Port->value() == ::mail::usualPort(shownSecurity_))
        Port->setValue(::mail::usualPort(security));
    shownSecurity_ = security;
    // A password goes only over an encrypted connection.
    const bool secured = security != Security::None;
    // When this changes the index, its signal runs AuthenticationChange, which disables the user
    // name too.
    if (!secured)
        Authentication->setCurrentIndex(int(Authentication::None));
    Authentication->setEnabled(secured);
    AuthenticationLabel->setEnabled(secured);
}

void TServerSettings::AuthenticationChange(int index)
{
    const bool password = ::mail::Authentication(index) == Authentication::Password;
    UserName->setEnabled(password);
    UserNameLabel->setEnabled(password);
}
