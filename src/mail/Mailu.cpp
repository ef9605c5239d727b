#include "mail/Mailu.h"

#include "mail/MailMessage.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mail {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr qsizetype kReplyLineLimit = 1000; // bytes of one reply line, CR LF included
constexpr qsizetype kReplyLimit = 64 * 1024;

// Leaves the dialogue at once; SendMail catches it and shows its one message.
struct Abort
{
};

// Waits until the socket is ready for `events` or the deadline passes; false on time-out.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min<long long>(left, 1'000'000)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true; // the next call on the socket reports the error
    }
}

class Socket
{
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() { close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool valid() const { return fd_ >= 0; }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    bool connect(const sockaddr_in& address, milliseconds timeout)
    {
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        if (errno != EINPROGRESS && errno != EINTR)
            return false;
        if (!waitFor(fd_, POLLOUT, Clock::now() + timeout))
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return false;
        // A connection the server took and at once reset was made all the same: the dialogue
        // then fails at its first receive, as with any other reset.
        return error == 0 || error == ECONNRESET || error == EPIPE;
    }

    // Sends every byte of the text; a short send goes on with the rest. A send error, a peer
    // that has closed (EPIPE, without SIGPIPE) or the time-out aborts. `more` says that more
    // text follows at once, so the small header lines go out together with the body instead of
    // waiting one by one for the server's acknowledgement.
    void sendText(QByteArrayView text, milliseconds timeout, bool more = false)
    {
        const int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
        const auto deadline = Clock::now() + timeout;
        const char* data = text.data();
        qsizetype left = text.size();
        while (left > 0) {
            const ssize_t n = ::send(fd_, data, size_t(left), flags);
            if (n > 0) {
                data += n;
                left -= n;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!waitFor(fd_, POLLOUT, deadline))
                    throw Abort{};
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                throw Abort{};
            }
        }
    }

    // Reads one whole reply, to the end of its last line ("NNN " or "NNN" ends it, "NNN-" goes
    // on). True when it begins "25". Past a bound, at a time-out, or when the server closes
    // before the reply ends: abort.
    bool readReply(milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        reply_.clear();
        while (true) {
            const qsizetype end = pending_.indexOf('\n');
            if (end >= 0) {
                const qsizetype length = end + 1;
                if (length > kReplyLineLimit || reply_.size() + length > kReplyLimit)
                    throw Abort{};
                const bool goesOn = length >= 4 && pending_[3] == '-';
                reply_ += pending_.left(length);
                pending_.remove(0, length);
                if (!goesOn)
                    return reply_.startsWith("25");
                continue;
            }
            if (pending_.size() >= kReplyLineLimit)
                throw Abort{};
            receive(deadline);
        }
    }

    const QByteArray& reply() const { return reply_; }

private:
    void receive(Clock::time_point deadline)
    {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                pending_.append(buffer, n);
                return;
            }
            if (n == 0)
                throw Abort{}; // closed before the reply ended
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                throw Abort{};
            if (!waitFor(fd_, POLLIN, deadline))
                throw Abort{};
        }
    }

    int fd_;
    QByteArray pending_; // received but not yet part of a reply
    QByteArray reply_;
};

// A value that would end a command or a header line early, or be cut short at a NUL.
bool breaksALine(QByteArrayView value)
{
    return value.contains('\r') || value.contains('\n') || value.contains('\0');
}

std::optional<sockaddr_in> lookUp(const QByteArray& server, quint16 port)
{
    if (server.isEmpty() || server.contains('\0'))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    address.sin_port = htons(port);
    return address;
}

} // namespace

bool SendMail(platform::Dialogs& dialogs, const QByteArray& server, const MessageFields& fields,
              const SmtpOptions& options)
{
    // Nothing goes out that could add a command, a recipient or a header line of its own.
    if (breaksALine(server)) {
        dialogs.error(QStringLiteral("Invalid Hostname"));
        return false;
    }
    for (QByteArrayView value :
         {fields.fromAddress, fields.toAddress, fields.fromName, fields.toName, fields.subject}) {
        if (breaksALine(value)) {
            dialogs.error(QStringLiteral("Error SMTP Send Failure"));
            return false;
        }
    }

    Socket socket;
    if (!socket.valid()) {
        dialogs.error(QStringLiteral("Invalid socket"));
        return false;
    }
    const std::optional<sockaddr_in> address = lookUp(server, options.port);
    if (!address) {
        dialogs.error(QStringLiteral("Invalid Hostname"));
        return false;
    }
    if (!socket.connect(*address, options.connectTimeout)) {
        dialogs.error(QStringLiteral("Error with socket while trying to connect with remote host"));
        return false;
    }

    const Message message = composeMessage(fields, options.now(), options.uniquePart());
    const milliseconds sendTime = options.sendTimeout;
    const milliseconds replyTime = options.replyTimeout;
    auto command = [&](const QByteArray& text) {
        socket.sendText(text, sendTime);
        if (!socket.readReply(replyTime))
            throw Abort{};
    };

    bool accepted = false;
    try {
        socket.readReply(replyTime); // the greeting is not judged
        command("HELO nimbra\r\n");
        command("MAIL FROM:<" + fields.fromAddress + ">\r\n");
        command("RCPT TO:<" + fields.toAddress + ">\r\n");
        socket.sendText("DATA\r\n", sendTime);
        socket.readReply(replyTime);
        if (!socket.reply().startsWith("35"))
            throw Abort{};
        for (const QByteArray& line : message.headerLines)
            socket.sendText(line, sendTime, true);
        socket.sendText(dotStuffed(message.body), sendTime, true);
        socket.sendText("\r\n.\r\n", sendTime);
        if (!socket.readReply(options.endOfDataTimeout))
            throw Abort{};
        accepted = true;
        socket.sendText("QUIT\r\n", sendTime);
        socket.readReply(replyTime);
    } catch (const Abort&) {
        socket.close();
        if (accepted)
            return true; // the server has the message; what QUIT does no longer matters
        dialogs.error(QStringLiteral("Error SMTP Send Failure"));
        return false;
    }
    socket.close();
    return true;
}

} // namespace mail
