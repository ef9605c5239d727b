// The SMTP reply reader, through SendMail against a server of our own on loopback that answers
// with the input's bytes, sent in pieces of a size the input chooses and then closed. A plain
// reading of the reply rules says how the dialogue must end: a reply runs to the end of a line
// whose fourth character is not '-'; a line of more than 1000 bytes, a reply of more than
// 64 KiB or the server closing before the reply ends aborts; the greeting is not judged, HELO,
// MAIL and RCPT need "25", DATA "35" and the end of data "25", and then the mail is sent,
// whatever QUIT brings. A failure shows exactly one box, a success none, and the socket is
// closed on every path.

#include "Check.h"

#include "mail/Mailu.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class CountingDialogs : public platform::Dialogs
{
public:
    std::vector<QString> texts;

    platform::Answer message(platform::BoxKind kind, const QString& text, platform::Buttons,
                             int) override
    {
        FUZZ_CHECK(kind == platform::BoxKind::Error);
        texts.push_back(text);
        return platform::Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        fuzz::fail(__FILE__, __LINE__, "no input box");
    }
    std::optional<int> print(QPrinter&) override { fuzz::fail(__FILE__, __LINE__, "no print"); }
    void printerSetup(QPrinter&) override { fuzz::fail(__FILE__, __LINE__, "no printer setup"); }

protected:
    std::optional<QString> chooseOpenFile(const platform::FileDialogSpec&) override
    {
        fuzz::fail(__FILE__, __LINE__, "no open dialog");
    }
    std::optional<QString> chooseSaveFile(const platform::FileDialogSpec&) override
    {
        fuzz::fail(__FILE__, __LINE__, "no save dialog");
    }
};

int listener = -1;
quint16 port = 0;

int openDescriptors()
{
    int n = 0;
    DIR* dir = opendir("/proc/self/fd");
    FUZZ_CHECK(dir);
    while (readdir(dir))
        ++n;
    closedir(dir);
    return n;
}

// The reference reader over the whole stream the server sends.
class Replies
{
public:
    explicit Replies(QByteArrayView stream) : stream_(stream) {}

    // The next reply, or nothing when reading it aborts.
    std::optional<QByteArray> next()
    {
        QByteArray reply;
        for (;;) {
            const qsizetype lf = stream_.indexOf('\n', at_);
            if (lf < 0)
                return std::nullopt; // the server closed before the reply ended
            const QByteArrayView line = stream_.sliced(at_, lf + 1 - at_);
            if (line.size() > 1000 || reply.size() + line.size() > 64 * 1024)
                return std::nullopt;
            reply += line;
            at_ = lf + 1;
            if (line.size() < 4 || line[3] != '-')
                return reply;
        }
    }

private:
    QByteArrayView stream_;
    qsizetype at_ = 0;
};

bool expectedOutcome(QByteArrayView stream)
{
    Replies replies(stream);
    if (!replies.next()) // the greeting
        return false;
    for (const char* wanted : {"25", "25", "25", "35", "25"}) {
        const std::optional<QByteArray> reply = replies.next();
        if (!reply || !reply->startsWith(wanted))
            return false;
    }
    return true;
}

// One connection: the stream in pieces, then the end of sending; whatever the client sends is
// read and dropped until it closes.
void serve(QByteArrayView stream, size_t piece)
{
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (qsizetype at = 0; at < stream.size();) {
        const size_t n = std::min<size_t>(piece, size_t(stream.size() - at));
        const ssize_t sent = ::send(fd, stream.data() + at, n, MSG_NOSIGNAL);
        if (sent <= 0)
            break; // the client has given up and gone
        at += sent;
    }
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    while (::recv(fd, sink, sizeof sink, 0) > 0) {
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The send's progress comes back through the event loop of the calling thread.
    static int argc = 1;
    static char name[] = "fuzz_smtpreply";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        abort();
    port = ntohs(address.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the size of the pieces the server sends; the rest is the stream.
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const size_t piece =
        std::max<size_t>(1 + data[0] % 64 * (data[0] >= 128 ? 64 : 1), size_t(stream.size()) / 64);

    const int descriptors = openDescriptors();
    CountingDialogs dialogs;
    mail::SmtpOptions options;
    options.port = port;
    // Never reached: the server always answers or closes. A hang is a fault libFuzzer reports.
    options.connectTimeout = options.sendTimeout = options.replyTimeout = options.endOfDataTimeout =
        std::chrono::seconds(20);
    options.now = [] { return std::time_t(981187500); };

    std::thread server(serve, stream, piece);
    const bool sent = mail::SendMail(dialogs, "127.0.0.1",
                                     {.fromAddress = "cook@example.org",
                                      .toAddress = "friend@example.org",
                                      .fromName = "Cook",
                                      .toName = "Friend",
                                      .subject = "Tea",
                                      .body = "Water\r\nMint\r\n.\r\nBoil\r\n"},
                                     options)
                          .sent();
    server.join();

    FUZZ_CHECK(sent == expectedOutcome(stream));
    if (sent)
        FUZZ_CHECK(dialogs.texts.empty());
    else
        FUZZ_CHECK(dialogs.texts == std::vector<QString>{"Error SMTP Send Failure"});
    FUZZ_CHECK(openDescriptors() == descriptors);
    return 0;
}
