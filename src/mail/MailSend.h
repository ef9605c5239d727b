#pragma once
// The mail dialog's Send, apart from the dialog: the message composed from the form and the
// body (a recipe's, or a text of its own), the password taken from the keyring or asked for, the
// message sent, each box shown, and after a send mail.ini and mailserver.ini kept.

#include "mail/Keyring.h"
#include "mail/MailIni.h"
#include "mail/MailSnapshot.h"
#include "mail/Mailu.h"
#include "mail/ServerSettings.h"

class QWidget;

namespace platform {
class Dialogs;
}

namespace mail {

// The mail dialog's fields, as one value.
struct MailForm
{
    MailSettings addressing; // the server, both addresses, both names: what mail.ini keeps
    QString subject;
    QString note;
};

// The message's values from the form and the body made of its note: in Windows-1252, as they
// have always gone out, when that code page holds all of their text; in UTF-8 when it does not.
MessageFields messageFields(const MailForm& form, const QString& body);

// How the dialog sends: the server settings in effect, those that a missing mailserver.ini
// stands for, and the rest of the options (time-outs, clock).
struct SendSettings
{
    ServerSettings server;
    ServerSettings defaults;
    SmtpOptions options;
};

// Sends `body` (already made of the form's note) as the form says, over a progress window on
// `parent` once it takes a moment; shows every box. True when the message went: the dialog then
// closes.
bool sendMessage(QWidget* parent, platform::Dialogs& dialogs, Keyring& keyring,
                 const MailForm& form, const QString& body, const SendSettings& settings);

// sendMessage with the recipe's message text (recipeMessageText) for the body.
bool sendRecipe(QWidget* parent, platform::Dialogs& dialogs, Keyring& keyring, const MailForm& form,
                const MailSnapshot& recipe, const SendSettings& settings);

} // namespace mail
