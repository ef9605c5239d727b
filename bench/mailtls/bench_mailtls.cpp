// E-mails a recipe of 1 MB over STARTTLS with a login to aiosmtpd on loopback, and has curl's
// SMTP client (--ssl-reqd --user) send the same message to the same server, in one run, the two
// taking turns. Prints the median of a few runs of each. The certificate authority is made for
// the run and trusted by both.

#include "../support/BenchDialogs.h"
#include "../support/Peak.h"
#include "mail/MailMessage.h"
#include "mail/MailSnapshot.h"
#include "mail/Mailu.h"
#include "platform/ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its vector by value, so sorting leaves the caller's runs in their order. With the seven
// runs used here the result is v[3], the fourth smallest; an even count would give the upper of
// the two middle values. The vector must not be empty, as v[0] would then be read out of range.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The server's standard input, SendMail's options and curl's config line all take the login from
// these two constants, so the three cannot drift apart. The space in the password is why curl's
// config line puts the value in quotes.
const QByteArray kUser = "ann";
const QByteArray kPassword = "bench pass";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    mail::MailSnapshot recipe{.date = QStringLiteral("3 Feb 2001"),
                              .name = QStringLiteral("Big batch"),
                              .from = QStringLiteral("The bakery")};
    const QString line =
        QStringLiteral("Stir the batter gently for two minutes, then rest it.\r\n");
    // Each pass adds 24 characters, CR LF included, so the loop ends after 8534 passes at 204816.
    // The directions then fill the rest of the 1 MB and overshoot it by less than one line.
    while (recipe.ingredients.size() < 200 * 1024)
        recipe.ingredients += QStringLiteral("250 g flour\r\n.5 l milk\r\n");
    while (recipe.ingredients.size() + recipe.directions.size() < 1024 * 1024)
        recipe.directions += line;
    const QByteArray body = platform::ansi::encode(mail::recipeMessageText({}, recipe));
    const mail::MessageFields fields{.fromAddress = "cook@example.org",
                                     .toAddress = "friend@example.net",
                                     .fromName = "Ann Cook",
                                     .toName = "Bob Friend",
                                     .subject = "Recipe from Marjolet",
                                     .body = body};
    // Only curl's upload file is made from this message. SendMail gets the fields instead, so
    // whatever it does to turn them into a message falls inside its own timing.
    const mail::Message message =
        mail::composeMessage(fields, std::time(nullptr), mail::randomUniquePart());

    QTemporaryDir dir;
    const QString certs = dir.filePath(QStringLiteral("certs"));
    const QString store = dir.filePath(QStringLiteral("store"));
    QDir().mkpath(certs);
    QDir().mkpath(store);
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral(MAILTLS_SCRIPTS "/make_certificates.py"), certs}) != 0)
        return 1;
    const QString ca = certs + QStringLiteral("/ca.pem");
    // Must be set before the first SendMail, since OpenSSL takes its default trusted certificates
    // from this variable. curl is given the same file through --cacert.
    qputenv("SSL_CERT_FILE", QFile::encodeName(ca));
    const QString file = dir.filePath(QStringLiteral("message.eml"));
    {
        // The inner block closes the file, which flushes it to disk before curl reads it by name.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(message.headerLines.join() + message.body);
    }

    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(MAILTLS_SCRIPTS "/tls_server.py"), store, certs,
                  QStringLiteral("starttls"), QStringLiteral("good"), QStringLiteral("PLAIN")});
    if (!server.waitForStarted(10000))
        return 1;
    // The server reads the login as two lines and answers with its port as a line of text, so
    // nothing can connect before that line is read.
    server.write(kUser + '\n' + kPassword + '\n');
    if (!server.waitForReadyRead(20000))
        return 1;
    const quint16 port = quint16(server.readLine().trimmed().toUInt());

    BenchDialogs dialogs;
    mail::SmtpOptions options;
    options.port = port;
    options.security = mail::Security::StartTls;
    options.login = true;
    options.userName = kUser;
    options.password = kPassword;
    const int runs = 7;
    std::vector<double> ours, curl;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!mail::SendMail(dialogs, "localhost", fields, options))
            return 1;
        ours.push_back(t.nsecsElapsed() / 1e9);

        // The login goes to curl on its standard input, as a config line.
        QProcess client;
        // The clock starts before the process does and is read after it ends, so curl's figure
        // includes its launch and exit, which ours has no counterpart for.
        t.start();
        client.start(QStringLiteral("curl"),
                     {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--ssl-reqd"),
                      QStringLiteral("--cacert"), ca, QStringLiteral("-K"), QStringLiteral("-"),
                      QStringLiteral("smtp://localhost:%1").arg(port),
                      QStringLiteral("--mail-from"), QString::fromLatin1(fields.fromAddress),
                      QStringLiteral("--mail-rcpt"), QString::fromLatin1(fields.toAddress),
                      QStringLiteral("--upload-file"), file});
        client.write("user = \"" + kUser + ':' + kPassword + "\"\n");
        // With "-K -" curl reads its config until end of file, so without this it would go on
        // waiting for more.
        client.closeWriteChannel();
        client.waitForFinished(60000);
        curl.push_back(t.nsecsElapsed() / 1e9);
        if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
            std::fprintf(stderr, "curl failed: %s\n", client.readAllStandardError().constData());
            return 1;
        }
    }
    server.terminate();
    server.waitForFinished(5000);
    // Each message is expected as one .eml file, so seven runs by two clients must leave 14. A
    // client that reported success without a delivery is caught here, before any figure is
    // printed.
    const int stored = int(QDir(store).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    if (stored != 2 * runs) {
        std::fprintf(stderr, "the server stored %d messages of %d\n", stored, 2 * runs);
        return 1;
    }
    // curl runs in a process of its own: this process's peak is ours.
    std::printf("BENCH e-mail 1 MB over STARTTLS with a login vs curl|%.4f|%.4f|%ld\n",
                median(ours), median(curl), peakKiB());
    return 0;
}
