/*
 * Drives the dialog that mails a recipe snapshot. Each time the program shows it, FormShow loads
 * the stored server settings into server_ and mail.ini into the fields. Sending gathers the fields
 * with form() and passes them with server_ to mail::sendRecipe, whose success closes the dialog.
 * The server button edits server_ through TServerSettings, so the next send uses the change.
 * Loading and sending both run inside platform::runCommand.
 */
#include "mail/mail1.h"

#include "mail/MailIni.h"
#include "mail/ServerSettingsDialog.h"
#include "platform/DialogRules.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/IoError.h"
#include "platform/Pictures.h"
#include "platform/ProgramDir.h"
#include "platform/TextGrowth.h"

#include <QApplication>

namespace {

// While the message goes out: the buttons disabled and the busy cursor, undone on every path.
class Busy
{
public:
    explicit Busy(std::initializer_list<QWidget*> buttons) : buttons_(buttons)
    {
        for (QWidget* button : buttons_)
            button->setEnabled(false);
        // Override cursors form a stack, so this needs exactly one restore, which the destructor
        // gives even when an exception leaves the scope.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy()
    {
        QApplication::restoreOverrideCursor();
        // Enables every listed button whatever its state was before, so list only buttons that
        // should be usable afterwards.
        for (QWidget* button : buttons_)
            button->setEnabled(true);
    }

private:
    // Not owned; the buttons must outlive this object.
    QList<QWidget*> buttons_;
};

} // namespace

Tmail::Tmail(platform::Dialogs& dialogs, const mail::MailSnapshot& snapshot, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), snapshot_(snapshot),
      keyring_(std::make_unique<mail::DesktopKeyring>())
{
    // Creates the widgets, so it must come before FormCreate, which uses them.
    setupUi(this);
    FormCreate();
}

void Tmail::FormCreate()
{
    // With CustomizeWindowHint the window gets only the parts named here, so it has a title but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(427, 285);
    platform::growWithText(*this);
    setWindowIcon(platform::ownPicture(QLatin1StringView("envelope")));
    platform::help::setContext(this, platform::help::Context::Mail, platform::helpFile());
    platform::hints::setWindowShowsHints(this, true);
    platform::hints::setHint(Edit1, QStringLiteral("Your out-going (SMTP) mail server name"));
    platform::hints::setHint(Edit2, QStringLiteral("Your e-mail address"));
    platform::hints::setHint(Edit3, QStringLiteral("Recipient's e-mail address"));
    platform::hints::setHint(Edit4, QStringLiteral("Your name"));
    platform::hints::setHint(Edit5, QStringLiteral("Recipient's name"));
    platform::hints::setHint(Edit6, QStringLiteral("Message's subject or topic"));
    platform::hints::setHint(Memo1, QStringLiteral("Add a message to send besides the recipe"));
    // The fields take every language (the message and mail.ini go out in UTF-8 when
    // Windows-1252 cannot hold them); what the one-line fields hold goes into header lines and
    // SMTP commands as it is, so they take no control character.
    for (platform::FieldEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->setDropsControls(true);
    // Neither button is the default or the cancel button: Enter and Escape press nothing.
    platform::applyDialogRules(*this, platform::DialogRule::CentredOnScreen |
                                          platform::DialogRule::EscapeStaysOpen |
                                          platform::DialogRule::NoDefaultButton);
    connect(Button1, &QPushButton::clicked, this, &Tmail::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tmail::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tmail::Button3Click);
}

void Tmail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Loading again then would overwrite what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void Tmail::FormShow()
{
    platform::runCommand(dialogs_, [this] {
        platform::enterProgramDir();
        // The server settings hold whether or not mail.ini does.
        if (const std::optional<mail::ServerSettings> server =
                mail::readServerSettings(mail::serverSettingsPath()))
            server_ = *server;
        const std::optional<mail::MailSettings> settings = mail::readMailIni(mail::mailIniPath());
        // Without mail.ini the fields keep what they hold. An IoError from the server settings
        // above leaves before mail.ini is read at all.
        if (!settings)
            return;
        Edit1->setText(settings->server);
        Edit2->setText(settings->fromAddress);
        Edit3->setText(settings->toAddress);
        Edit4->setText(settings->fromName);
        Edit5->setText(settings->toName);
    });
}

mail::MailForm Tmail::form() const
{
    // Takes the fields as they stand at the call, so what the user changed after loading is what
    // gets sent.
    return {.addressing = {.server = Edit1->text(),
                           .fromAddress = Edit2->text(),
                           .toAddress = Edit3->text(),
                           .fromName = Edit4->text(),
                           .toName = Edit5->text()},
            .subject = Edit6->text(),
            .note = Memo1->text()};
}

void Tmail::Button1Click()
{
    // Stands outside runCommand, so the buttons stay disabled until that call has fully ended. A
    // second click cannot start another send meanwhile.
    Busy busy({Button1, Button2, Button3});
    platform::runCommand(dialogs_, [this] {
        // Only a true result closes the dialog; after false it stays open with its fields as they
        // were, ready for another try.
        if (mail::sendRecipe(this, dialogs_, *keyring_, form(), snapshot_,
                             {.server = server_, .defaults = defaults_, .options = smtp_}))
            accept();
    });
}

void Tmail::Button2Click()
{
    reject();
}

void Tmail::Button3Click()
{
    // The dialog works on its own values: cancelling leaves server_ alone, and accepting replaces
    // it as a whole. This handler itself writes no file.
    TServerSettings settings(this);
    settings.setSettings(server_);
    if (settings.exec() == QDialog::Accepted)
        server_ = settings.settings();
}
