#include "mail/MailSend.h"

#include "mail/MailLogin.h"
#include "platform/Dialogs.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/TextFileFormat.h"

#include <QFile>

namespace mail {
namespace {

const QString kSendFailed = QStringLiteral("Send was a failure, please double check your out-going "
                                           "(SMTP) mail server or your internet connections.");
const QString kNotSaved =
    QStringLiteral("Send was successful but we are unable to save your e-mail information.");

// The server's name as the host lookup takes it.
QByteArray serverName(const QString& server)
{
    return platform::TextFileFormat::forStream({server}).encode(server);
}

// After a send: mail.ini, and mailserver.ini once the settings are not the defaults (which a
// missing file stands for). False when either could not be kept.
bool keepSettings(const MailForm& form, const SendSettings& settings)
{
    try {
        platform::enterProgramDir();
        if (!writeMailIni(mailIniPath(), form.addressing))
            return false;
        const QString serverPath = serverSettingsPath();
        if (settings.server != settings.defaults || QFile::exists(serverPath))
            return writeServerSettings(serverPath, settings.server);
        return true;
    } catch (const platform::IoError&) {
        return false;
    }
}

} // namespace

MessageFields messageFields(const MailForm& form, const QString& body)
{
    const MailSettings& a = form.addressing;
    const platform::TextFileFormat format = platform::TextFileFormat::forStream(
        {a.fromAddress, a.toAddress, a.fromName, a.toName, form.subject, body});
    return {.fromAddress = format.encode(a.fromAddress),
            .toAddress = format.encode(a.toAddress),
            .fromName = format.encode(a.fromName),
            .toName = format.encode(a.toName),
            .subject = format.encode(form.subject),
            .body = format.encode(body),
            .charset = format.isUtf8() ? Charset::Utf8 : Charset::Windows1252};
}

bool sendRecipe(QWidget* parent, platform::Dialogs& dialogs, Keyring& keyring, const MailForm& form,
                const MailSnapshot& recipe, const SendSettings& settings)
{
    return sendMessage(parent, dialogs, keyring, form, recipeMessageText(form.note, recipe),
                       settings);
}

bool sendMessage(QWidget* parent, platform::Dialogs& dialogs, Keyring& keyring,
                 const MailForm& form, const QString& body, const SendSettings& settings)
{
    const ServerSettings& server = settings.server;
    const bool logsIn = server.authentication == Authentication::Password;
    // A password that could only go out in the clear is not even asked for.
    if (const QString refusal = refusalBeforeSending(server.security, logsIn); !refusal.isEmpty()) {
        dialogs.error(refusal);
        dialogs.error(kSendFailed);
        return false;
    }
    SmtpOptions options = smtpOptions(server, settings.options);
    std::optional<Login> login;
    if (logsIn) {
        login = obtainLogin(parent, keyring, server, form.addressing.server);
        if (!login)
            return false; // the question was cancelled: nothing is sent
        options.password = login->password.get().toUtf8();
    }
    const SendResult result = SendMail(dialogs, serverName(form.addressing.server),
                                       messageFields(form, body), options, parent);
    options.password = {}; // overwritten now; the login's own copy goes with it below
    if (login)
        settleLogin(keyring, *login, result);
    if (!result.sent()) {
        dialogs.error(kSendFailed);
        return false;
    }
    // The message has gone: whatever becomes of the files, the dialog closes, so that it does
    // not invite a second send of the same message.
    if (!keepSettings(form, settings))
        dialogs.error(kNotSaved);
    return true;
}

} // namespace mail
