#include "mail/mail1.h"

#include "mail/MailIni.h"
#include "mail/MailLogin.h"
#include "mail/SendWithProgress.h"
#include "mail/ServerSettingsDialog.h"
#include "platform/DialogRules.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/IoError.h"
#include "platform/Pictures.h"
#include "platform/ProgramDir.h"
#include "platform/TextFileFormat.h"

#include <QApplication>
#include <QFile>

namespace {

const QString kSendFailed = QStringLiteral("Send was a failure, please double check your out-going "
                                           "(SMTP) mail server or your internet connections.");

// While the message goes out: the buttons disabled and the busy cursor, undone on every path.
class Busy
{
public:
    explicit Busy(std::initializer_list<QWidget*> buttons) : buttons_(buttons)
    {
        for (QWidget* button : buttons_)
            button->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy()
    {
        QApplication::restoreOverrideCursor();
        for (QWidget* button : buttons_)
            button->setEnabled(true);
    }

private:
    QList<QWidget*> buttons_;
};

// The message in Windows-1252, as it has always gone out, when that code page holds all of its
// text; in UTF-8 when it does not.
mail::MessageFields messageFields(const QString& fromAddress, const QString& toAddress,
                                  const QString& fromName, const QString& toName,
                                  const QString& subject, const QString& body)
{
    const platform::TextFileFormat format = platform::TextFileFormat::forStream(
        {fromAddress, toAddress, fromName, toName, subject, body});
    auto bytes = [&format](const QString& text) { return format.encode(text); };
    return {.fromAddress = bytes(fromAddress),
            .toAddress = bytes(toAddress),
            .fromName = bytes(fromName),
            .toName = bytes(toName),
            .subject = bytes(subject),
            .body = bytes(body),
            .charset = format.isUtf8() ? mail::Charset::Utf8 : mail::Charset::Windows1252};
}

// The server's name as the host lookup takes it.
QByteArray serverName(const QString& server)
{
    return platform::TextFileFormat::forStream({server}).encode(server);
}

} // namespace

Tmail::Tmail(platform::Dialogs& dialogs, const mail::MailSnapshot& snapshot, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), snapshot_(snapshot),
      keyring_(std::make_unique<mail::DesktopKeyring>())
{
    setupUi(this);
    FormCreate();
}

void Tmail::FormCreate()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(427, 285);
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
        if (!settings)
            return;
        Edit1->setText(settings->server);
        Edit2->setText(settings->fromAddress);
        Edit3->setText(settings->toAddress);
        Edit4->setText(settings->fromName);
        Edit5->setText(settings->toName);
    });
}

void Tmail::Button1Click()
{
    Busy busy({Button1, Button2, Button3});
    platform::runCommand(dialogs_, [this] {
        const QString text = mail::recipeMessageText(Memo1->text(), snapshot_);
        mail::SmtpOptions options = smtp_;
        options.port = server_.port;
        options.security = server_.security;
        std::optional<mail::Login> login;
        const bool logsIn = server_.authentication == mail::Authentication::Password;
        // A password that could only go out in the clear is not even asked for.
        if (const QString refusal = mail::refusalBeforeSending(server_.security, logsIn);
            !refusal.isEmpty()) {
            dialogs_.error(refusal);
            dialogs_.error(kSendFailed);
            return;
        }
        if (logsIn) {
            login = mail::obtainLogin(this, *keyring_, server_, Edit1->text());
            if (!login)
                return; // the question was cancelled: nothing is sent
            options.login = true;
            options.userName = server_.userName.toUtf8();
            options.password = login->password.get().toUtf8();
        }
        const mail::SendResult result =
            mail::sendWithProgress(this, serverName(Edit1->text()),
                                   messageFields(Edit2->text(), Edit3->text(), Edit4->text(),
                                                 Edit5->text(), Edit6->text(), text),
                                   options);
        options.password = {}; // overwritten now; the login's own copy goes with it below
        if (login)
            mail::settleLogin(*keyring_, *login, result);
        if (result.outcome != mail::SendResult::Sent) {
            if (!result.error.isEmpty())
                dialogs_.error(result.error);
            dialogs_.error(kSendFailed);
            return;
        }
        // The message has gone: whatever becomes of mail.ini, the dialog closes, so that it
        // does not invite a second send of the same message.
        bool saved = false;
        try {
            platform::enterProgramDir();
            saved = mail::writeMailIni(mail::mailIniPath(), {.server = Edit1->text(),
                                                             .fromAddress = Edit2->text(),
                                                             .toAddress = Edit3->text(),
                                                             .fromName = Edit4->text(),
                                                             .toName = Edit5->text()});
            // The server settings are kept once they are not the defaults, which a missing
            // file stands for.
            const QString serverPath = mail::serverSettingsPath();
            if (saved && (server_ != defaults_ || QFile::exists(serverPath)))
                saved = mail::writeServerSettings(serverPath, server_);
        } catch (const platform::IoError&) {
            saved = false;
        }
        if (!saved)
            dialogs_.error(QStringLiteral(
                "Send was successful but we are unable to save your e-mail information."));
        accept();
    });
}

void Tmail::Button2Click()
{
    reject();
}

void Tmail::Button3Click()
{
    TServerSettings settings(this);
    settings.setSettings(server_);
    if (settings.exec() == QDialog::Accepted)
        server_ = settings.settings();
}
