/*
 * Carries one message to a mail server over SMTP and reports the outcome as a SendResult.
 * deliverMail checks the values, resolves the host and connects, then drives the exchange through
 * Dialogue, which adds greeting, TLS and login to the shared connection. Trouble inside the
 * exchange travels as exceptions: SmtpAbort for the general failure text, Failure for a message of
 * its own, SmtpCancelled for a cancel. deliverMail closes the connection and turns each into a
 * result. The order matters: TLS comes before the login, and the login before the envelope.
 */
#include "mail/Mailu.h"

#include "mail/MailMessage.h"
#include "mail/SmtpConnection.h"
#include "mail/SmtpReplies.h"

#include <QString>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>

namespace mail {
namespace {

using std::chrono::milliseconds;

const QString kSmtpFailure = QStringLiteral("Error SMTP Send Failure");
const QString kClearPassword =
    QStringLiteral("A password is sent only over a secure connection: choose STARTTLS or SSL/TLS");
const QString kNoStartTls =
    QStringLiteral("The mail server does not offer a secure connection (STARTTLS)");
const QString kStartTlsRefused =
    QStringLiteral("The mail server refused to secure the connection (STARTTLS)");
const QString kNoLogin =
    QStringLiteral("The mail server offers no login by password (AUTH PLAIN or LOGIN)");
const QString kLoginRefused = QStringLiteral("The mail server refused the login:\n%1");

// A failure of the secured dialogue with a message of its own.
struct Failure
{
    QString message;
    // Set by expect() alone and copied into the SendResult, so a caller can tell a refused login
    // from other failures.
    bool loginRefused = false;
};

// A value that would end a command or a header line early, or be cut short at a NUL.
bool breaksALine(QByteArrayView value)
{
    return value.contains('\r') || value.contains('\n') || value.contains('\0');
}

// IPv4 only: the AF_INET hint is what makes the cast to sockaddr_in valid. The first address found
// is taken.
std::optional<sockaddr_in> lookUp(const QByteArray& server, quint16 port)
{
    // getaddrinfo reads a C string, so a name with a NUL inside would be looked up cut short.
    if (server.isEmpty() || server.contains('\0'))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    // Copied out before freeaddrinfo releases the list that holds it.
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    // The lookup named no service, so the port is filled in here, in network byte order.
    address.sin_port = htons(port);
    return address;
}

QString tlsFailure(TlsResult result, const QString& reason)
{
    switch (result) {
    case TlsResult::Expired:
        return QStringLiteral("The mail server's certificate has expired");
    case TlsResult::Untrusted:
        return QStringLiteral("The mail server's certificate is not trusted");
    case TlsResult::OtherName:
        return QStringLiteral("The mail server's certificate was issued for another name");
    case TlsResult::NotVerified:
        return QStringLiteral("The mail server's certificate could not be verified: %1")
            .arg(reason);
    // Secured is listed to complete the switch; secure() does not come here with it.
    case TlsResult::Failed:
    case TlsResult::Secured:
        break;
    }
    return QStringLiteral("The connection to the mail server could not be secured");
}

// Holds references only: the connection, server name, options and observer must outlive it.
class Dialogue
{
public:
    Dialogue(SmtpConnection& connection, const QByteArray& server, const SmtpOptions& options,
             const SendObserver& observer)
        : c_(connection), server_(server), options_(options), observer_(observer)
    {}

    void step(SendStep s) const
    {
        if (observer_.step)
            observer_.step(s);
    }

    void command(const QByteArray& text)
    {
        c_.sendText(text, options_.sendTimeout);
        if (!c_.readReply(options_.replyTimeout))
            throw SmtpAbort{};
    }

    // Used for TLS at once and, from greet(), after STARTTLS. It returns only when the connection
    // is secured; any other result leaves as a Failure.
    void secure()
    {
        step(SendStep::Securing);
        const TlsResult result = c_.startTls(server_, options_.replyTimeout);
        if (result != TlsResult::Secured)
            throw Failure{tlsFailure(result, c_.verifyReason())};
    }

    // EHLO and what it offers; STARTTLS and EHLO again when asked for.
    EhloOffers greet()
    {
        command("EHLO nimbra\r\n");
        EhloOffers offers = readEhloOffers(c_.reply());
        if (options_.security != Security::StartTls)
            return offers;
        // Without this stop the dialogue would go on in clear text although STARTTLS was asked
        // for.
        if (!offers.startTls)
            throw Failure{kNoStartTls};
        c_.sendText("STARTTLS\r\n", options_.sendTimeout);
        c_.readReply(options_.replyTimeout);
        // The reply code itself is tested, so anything but 220 ends with the STARTTLS message and
        // not the general one.
        if (!c_.reply().startsWith("220"))
            throw Failure{kStartTlsRefused};
        secure();
        // What was offered before TLS no longer counts: the server may offer other things now, and
        // often names AUTH only here.
        command("EHLO nimbra\r\n");
        return readEhloOffers(c_.reply());
    }

    // AUTH PLAIN when offered, else AUTH LOGIN (RFC 4954, 4616).
    void logIn(const EhloOffers& offers)
    {
        step(SendStep::LoggingIn);
        const QByteArray& user = options_.userName;
        const QByteArray& password = options_.password.get();
        if (offers.authPlain) {
            platform::SecretBytes plain;
            // Room for both values and the two NULs, so the appends do not move the buffer and
            // leave a copy of the password behind. A user of 3 bytes and a password of 6 need 11.
            plain.get().reserve(user.size() + password.size() + 2);
            // The identity to act as, which stands before the first NUL, is left empty; the server
            // then takes it from the user name.
            plain.get().append('\0').append(user).append('\0').append(password);
            c_.sendText(commandLine("AUTH PLAIN ", plain.get()).get(), options_.sendTimeout);
            expect(AuthReply::Accepted);
        } else if (offers.authLogin) {
            // Here the user name and the password go as two base64 lines, each sent only after a
            // challenge from the server.
            c_.sendText("AUTH LOGIN\r\n", options_.sendTimeout);
            expect(AuthReply::Challenge);
            c_.sendText(user.toBase64() + "\r\n", options_.sendTimeout);
            expect(AuthReply::Challenge);
            c_.sendText(commandLine("", password).get(), options_.sendTimeout);
            expect(AuthReply::Accepted);
        } else {
            throw Failure{kNoLogin};
        }
    }

private:
    // `head`, the secret in base64 and CR LF, each copy of the secret overwritten once sent.
    static platform::SecretBytes commandLine(QByteArrayView head, const QByteArray& secret)
    {
        const platform::SecretBytes encoded(secret.toBase64());
        platform::SecretBytes line;
        // For 11 secret bytes after "AUTH PLAIN " this is 11 + 16 + 2 = 29, base64 making 4
        // characters of each 3 bytes begun.
        line.get().reserve(head.size() + encoded.get().size() + 2); // filled without moving
        line.get().append(head).append(encoded.get()).append("\r\n");
        return line;
    }

    // Reads the next reply and throws unless it is of the wanted kind; the server's own words go
    // into the message.
    void expect(AuthReply::Kind kind)
    {
        c_.readReply(options_.replyTimeout);
        if (readAuthReply(c_.reply()).kind != kind)
            throw Failure{kLoginRefused.arg(replyText(c_.reply())), true};
    }

    SmtpConnection& c_;
    const QByteArray& server_;
    const SmtpOptions& options_;
    const SendObserver& observer_;
};

} // namespace

QString refusalBeforeSending(Security security, bool login)
{
    return login && security == Security::None ? kClearPassword : QString();
}

SendResult deliverMail(const QByteArray& server, const MessageFields& fields,
                       const SmtpOptions& options, const SendObserver& observer)
{
    SendResult result;
    // Writes into the shared result, so loggedIn and loginRefused keep what was set before the
    // call.
    auto fail = [&](const QString& message) {
        result.outcome = SendResult::Failed;
        result.error = message;
        return result;
    };
    // Nothing goes out that could add a command, a recipient or a header line of its own.
    if (breaksALine(server))
        return fail(QStringLiteral("Invalid Hostname"));
    // The body is not in this list: it has line breaks of its own and goes through dotStuffed
    // instead.
    for (QByteArrayView value :
         {fields.fromAddress, fields.toAddress, fields.fromName, fields.toName, fields.subject}) {
        if (breaksALine(value))
            return fail(kSmtpFailure);
    }

    SmtpConnection socket;
    if (!socket.valid())
        return fail(QStringLiteral("Invalid socket"));
    // Checked here too, so a caller that did not ask first is held to the same rule.
    if (const QString refusal = refusalBeforeSending(options.security, options.login);
        !refusal.isEmpty())
        return fail(refusal);
    socket.setCancelDescriptor(observer.cancelDescriptor);
    Dialogue dialogue(socket, server, options, observer);
    dialogue.step(SendStep::Connecting);
    const std::optional<sockaddr_in> address = lookUp(server, options.port);
    if (!address)
        return fail(QStringLiteral("Invalid Hostname"));

    // Once this is true the server has the message, and trouble at QUIT must not turn the result
    // into a failure.
    bool accepted = false;
    try {
        if (!socket.connect(*address, options.connectTimeout))
            return fail(
                QStringLiteral("Error with socket while trying to connect with remote host"));

        const Message message = composeMessage(fields, options.now(), options.uniquePart());
        const milliseconds sendTime = options.sendTimeout;
        const milliseconds replyTime = options.replyTimeout;

        // With TLS at once the handshake comes before the server's greeting; with STARTTLS it
        // waits until greet() has asked for it.
        if (options.security == Security::Tls)
            dialogue.secure();
        socket.readReply(replyTime); // the greeting is not judged
        // No login is needed in this branch: one without security was refused above.
        if (options.security == Security::None) {
            dialogue.command("HELO nimbra\r\n");
        } else {
            const EhloOffers offers = dialogue.greet();
            if (options.login) {
                dialogue.logIn(offers);
                // Reached only when logIn did not throw; it stays set even if a later step fails.
                result.loggedIn = true;
            }
        }
        dialogue.step(SendStep::Sending);
        dialogue.command("MAIL FROM:<" + fields.fromAddress + ">\r\n");
        dialogue.command("RCPT TO:<" + fields.toAddress + ">\r\n");
        socket.sendText("DATA\r\n", sendTime);
        socket.readReply(replyTime);
        // The go-ahead for DATA is 354; the test accepts any reply beginning with 35.
        if (!socket.reply().startsWith("35"))
            throw SmtpAbort{};

        // Stuffed before the total is taken, so the count matches the bytes that go out.
        const QByteArray body = dotStuffed(message.body);
        const QByteArray end = "\r\n.\r\n";
        if (observer.total) {
            // Header lines of 300 bytes and a body of 1000 give 1305 with the five bytes of the
            // end.
            qint64 total = body.size() + end.size();
            for (const QByteArray& line : message.headerLines)
                total += line.size();
            observer.total(total);
        }
        // Set only now and cleared after the end of data, so that commands are not counted as
        // message bytes.
        socket.setSentBytesListener(observer.sent);
        for (const QByteArray& line : message.headerLines)
            socket.sendText(line, sendTime, true);
        socket.sendText(body, sendTime, true);
        // From the end of data on, the send completes.
        socket.setCancelDescriptor(-1);
        // Were the cancel still watched here, a message the server already had could be reported
        // as cancelled.
        socket.sendText(end, sendTime);
        socket.setSentBytesListener({});
        dialogue.step(SendStep::Waiting);
        if (!socket.readReply(options.endOfDataTimeout))
            throw SmtpAbort{};
        accepted = true;
        socket.sendText("QUIT\r\n", sendTime);
        socket.readReply(replyTime);
    } catch (const SmtpAbort&) {
        socket.close();
        if (accepted)
            return {SendResult::Sent, {}, result.loggedIn, false};
        return fail(kSmtpFailure);
    } catch (const Failure& failure) {
        socket.close();
        result.loginRefused = failure.loginRefused;
        return fail(failure.message);
    } catch (const SmtpCancelled&) {
        socket.close();
        // The error text stays empty, so SendMail shows no error box for a cancel.
        result.outcome = SendResult::Cancelled;
        return result;
    }
    socket.close();
    result.outcome = SendResult::Sent;
    return result;
}

SmtpOptions smtpOptions(const ServerSettings& settings, SmtpOptions base)
{
    base.port = settings.port;
    base.security = settings.security;
    base.login = settings.authentication == Authentication::Password;
    // Without a login the user name is cleared, even one that came with `base`; the password is
    // left as it was there.
    base.userName = base.login ? settings.userName.toUtf8() : QByteArray();
    return base;
}

} // namespace mail
