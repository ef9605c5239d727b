#pragma once
// The mail dialog (form "mail"): asks for the server, both addresses, both names, a subject and
// a note, sends the recipe of the main window's snapshot, and remembers the server, addresses
// and names of the last successful send in mail.ini.

#include "mail/MailSnapshot.h"
#include "mail/Mailu.h"
#include "ui_mail1.h"

#include <QDialog>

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

    // Tests send to a server on another port, with shorter time-outs.
    void setSmtpOptionsForTesting(const mail::SmtpOptions& options) { smtp_ = options; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Button1Click();
    void Button2Click();

    platform::Dialogs& dialogs_;
    const mail::MailSnapshot& snapshot_;
    mail::SmtpOptions smtp_;
};
