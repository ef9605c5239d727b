// E-mails a recipe of 1 MB to an SMTP sink on loopback, and has curl's SMTP client send the
// same message to the same sink, in one run. Prints the median of a few runs of each.

#include "../support/BenchDialogs.h"
#include "../support/Peak.h"
#include "mail/MailMessage.h"
#include "mail/MailSnapshot.h"
#include "mail/Mailu.h"
#include "platform/ansi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Answers every command with 250 (EHLO too), 354 to DATA, 221 to QUIT; takes any number of
// connections, one after the other, and counts the messages it took.
class Sink
{
public:
    // Port 0 lets the kernel choose a free port, which getsockname reads back. Listening begins
    // before the thread starts, so a client may connect as soon as the constructor returns and
    // wait in the queue.
    Sink()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The shutdown wakes the thread blocked in accept4, which then fails and ends run(). The
    // descriptor is closed only after the join, so the thread cannot use a number that has been
    // given out again.
    ~Sink()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }
    int messages() const { return messages_; }

private:
    // MSG_NOSIGNAL turns a write to a client that has gone into an error; without it SIGPIPE would
    // end the whole benchmark.
    static void reply(int fd, const char* text) { ::send(fd, text, strlen(text), MSG_NOSIGNAL); }

    void run()
    {
        while (true) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            serve(fd);
            ::close(fd);
        }
    }

    // Alternates between two states over one buffer: commands ending at a line break, and message
    // text ending at a lone dot. Returns on QUIT or when the client closes or fails, and run()
    // then closes the socket.
    void serve(int fd)
    {
        reply(fd, "220 sink ready\r\n");
        QByteArray buffer;
        bool data = false;
        std::vector<char> chunk(1 << 16);
        while (true) {
            const QByteArray end =
                data ? QByteArrayLiteral("\r\n.\r\n") : QByteArrayLiteral("\r\n");
            const qsizetype at = buffer.indexOf(end);
            if (at < 0) {
                const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
                if (n <= 0)
                    return;
                // Keep only what may still hold the end.
                if (data && buffer.size() > 8)
                    buffer.remove(0, buffer.size() - 8);
                // The end mark is 5 bytes, so at most 4 of them can be waiting from an earlier
                // read. With the last 8 kept, a mark split as "\r\n." and "\r\n" is still found,
                // and a long message is not searched again from its start.
                buffer.append(chunk.data(), n);
                continue;
            }
            const QByteArray unit = buffer.left(at);
            // Bytes after the end mark stay in the buffer, so commands sent together are answered
            // in turn without another recv.
            buffer.remove(0, at + end.size());
            if (data) {
                data = false;
                // Counted before the reply goes out, so a client that has seen "250 taken" is
                // already included when main reads the total.
                ++messages_;
                reply(fd, "250 taken\r\n");
            } else if (unit.toUpper().startsWith("DATA")) {
                data = true;
                reply(fd, "354 go ahead\r\n");
            } else if (unit.toUpper().startsWith("QUIT")) {
                reply(fd, "221 bye\r\n");
                return;
            } else {
                reply(fd, "250 ok\r\n");
            }
        }
    }

    int listener_ = -1;
    quint16 port_ = 0;
    // Raised on the sink's thread and read from main's, hence atomic.
    std::atomic<int> messages_{0};
    std::thread thread_;
};

// Takes a copy, so the caller's order is untouched. Seven runs give index 3, the fourth smallest;
// an even count would give the upper of the middle two. The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    mail::MailSnapshot recipe{.date = QStringLiteral("3 Feb 2001"),
                              .name = QStringLiteral("Big batch"),
                              .from = QStringLiteral("The bakery")};
    const QString line =
        QStringLiteral("Stir the batter gently for two minutes, then rest it.\r\n");
    // Each repeat adds 24 characters, so 8,534 of them pass 204,800. The second line starts with a
    // dot, which SMTP requires to be doubled in transit, so the message exercises that too.
    while (recipe.ingredients.size() < 200 * 1024)
        recipe.ingredients += QStringLiteral("250 g flour\r\n.5 l milk\r\n");
    // The directions fill the rest up to 1,048,576 characters, overshooting by less than one line.
    while (recipe.ingredients.size() + recipe.directions.size() < 1024 * 1024)
        recipe.directions += line;
    const QByteArray body = platform::ansi::encode(mail::recipeMessageText({}, recipe));

    const QByteArray from = "cook@example.org", to = "friend@example.net";
    // Composed once, outside the timing, for curl to upload; SendMail is given the separate fields
    // instead.
    const mail::Message message =
        mail::composeMessage({from, to, "Ann Cook", "Bob Friend", "Recipe from Marjolet", body},
                             std::time(nullptr), mail::randomUniquePart());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("message.eml"));
    {
        // The inner scope closes the file, which flushes its buffer before curl reads it.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(message.headerLines.join() + message.body);
    }

    Sink sink;
    BenchDialogs dialogs;
    mail::SmtpOptions options;
    options.port = sink.port();
    const int runs = 7;
    std::vector<double> ours, curl;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!mail::SendMail(dialogs, "127.0.0.1",
                            {.fromAddress = from,
                             .toAddress = to,
                             .fromName = "Ann Cook",
                             .toName = "Bob Friend",
                             .subject = "Recipe from Marjolet",
                             .body = body},
                            options))
            return 1;
        ours.push_back(t.nsecsElapsed() / 1e9);

        t.start();
        // Blocks until curl exits, so its time includes starting the process. A curl that cannot
        // be started also gives a nonzero result and fails the run.
        const int rc = QProcess::execute(QStringLiteral("curl"),
                                         {QStringLiteral("-s"),
                                          QStringLiteral("smtp://127.0.0.1:%1").arg(sink.port()),
                                          QStringLiteral("--mail-from"), QString::fromLatin1(from),
                                          QStringLiteral("--mail-rcpt"), QString::fromLatin1(to),
                                          QStringLiteral("--upload-file"), file});
        curl.push_back(t.nsecsElapsed() / 1e9);
        if (rc != 0) {
            std::fprintf(stderr, "curl failed: %d\n", rc);
            return 1;
        }
    }
    // Seven runs with one message from each sender must make 14; otherwise the timings do not
    // stand for delivered mail.
    if (sink.messages() != 2 * runs)
        return 1;
    // curl runs in a process of its own: this process's peak is ours and the sink's.
    std::printf("BENCH e-mail 1 MB to loopback|%.4f|%.4f|%ld\n", median(ours), median(curl),
                peakKiB());
    return 0;
}
