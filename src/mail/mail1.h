#pragma once
// The mail dialog (form "mail"): asks for the server, both addresses, both names, a subject and
// a note, sends the recipe of the main window's snapshot (or a text of the program's own, such
// as the shopping list, under a subject proposed for it), and remembers the server, addresses
// and names of the last successful send in mail.ini. "Server Settings..." sets how the server is
// reached (port, security, login), kept beside mail.ini after a successful send; the message
// goes out on a worker thread.

#include "mail/Keyring.h"
#include "mail/MailSend.h"
#include "mail/MailSnapshot.h"
#include "mail/Mailu.h"
#include "mail/ServerSettings.h"
#include "ui_mail1.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace platform {
class Dialogs;
}

class Tmail : public QDialog, private Ui::Tmail
{
    Q_OBJECT
public:
    // Created once at start-up; `snapshot` is the main window's, filled before each showing.
    // Show it with exec().
    Tmail(platform::Dialogs& dialogs, const mail::MailSnapshot& snapshot,
          QWidget* parent = nullptr);
    // Sends `text` as it stands when the user sends (after the note), and proposes `subject`.
    Tmail(platform::Dialogs& dialogs, const QString& text, const QString& subject,
          QWidget* parent = nullptr);

    // Tests send to a server on another port (until the server settings name one), with
    // shorter time-outs.
    void setSmtpOptionsForTesting(const mail::SmtpOptions& options)
    {
        smtp_ = options;
        defaults_ = server_ = {.port = options.port};
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The fields as they stand.
    mail::MailForm form() const;

    platform::Dialogs& dialogs_;
    // The message's body made of the user's note.
    std::function<QString(const QString& note)> body_;
    mail::SmtpOptions smtp_;
    mail::ServerSettings server_;
    mail::ServerSettings defaults_; // what a missing settings file means
    std::unique_ptr<mail::Keyring> keyring_;
};
