#include "ScriptedSmtpServer.h"

#include <QDir>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = 15000; // no step of a conversation waits longer than this

// `receiveBuffer`, when set, is the size asked for the receive buffer of every connection.
int loopbackListener(quint16& port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, kPatienceMs) > 0;
}

void resetAndClose(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// Bytes that the client's socket has received and its program has not yet read. The client is
// this very process, so its socket is one of our descriptors: `fd` keeps it once found. -1 when
// it is not (or no longer) there.
long unreadByClient(quint16 clientPort, quint16 serverPort, int& fd)
{
    auto isClient = [&](int candidate) {
        sockaddr_in local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        return ::getsockname(candidate, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
               local.sin_family == AF_INET && ntohs(local.sin_port) == clientPort &&
               ::getpeername(candidate, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
               ntohs(peer.sin_port) == serverPort;
    };
    if (fd < 0 || !isClient(fd)) {
        fd = -1;
        const QStringList open =
            QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        for (const QString& name : open)
            if (isClient(name.toInt())) {
                fd = name.toInt();
                break;
            }
        if (fd < 0)
            return -1;
    }
    int unread = 0;
    return ::ioctl(fd, FIONREAD, &unread) == 0 ? unread : -1;
}

} // namespace

ScriptedSmtpServer::ScriptedSmtpServer(QByteArrayList script, Pieces pieces)
    : script_(std::move(script)), pieces_(pieces)
{
    // A server that stops reading should fill the client's socket buffers soon.
    const bool stalls = std::any_of(script_.cbegin(), script_.cend(),
                                    [](const QByteArray& step) { return step.endsWith("|stall"); });
    listener_ = loopbackListener(port_, stalls ? 4096 : 0);
    release_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    wait();
}

void ScriptedSmtpServer::wait()
{
    if (thread_.joinable()) {
        const quint64 one = 1;
        if (::write(release_, &one, sizeof one) < 0)
            qWarning("cannot end the stall: %s", strerror(errno));
        thread_.join();
    }
    if (release_ >= 0)
        ::close(release_);
    release_ = -1;
}

QByteArray ScriptedSmtpServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedSmtpServer::sendReply(int fd, const QByteArray& bytes, quint16 clientPort)
{
    int clientFd = -1;
    QByteArrayList pieces;
    switch (pieces_) {
    case Pieces::Whole:
        pieces << bytes;
        break;
    case Pieces::OneBytePerSegment:
        for (char c : bytes)
            pieces << QByteArray(1, c);
        break;
    case Pieces::CodeThenRest:
        pieces << bytes.left(2) << bytes.mid(2);
        break;
    }
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty())
            continue;
        // Taken before the last piece goes: the client cannot begin its next phase earlier.
        if (i + 1 == pieces.size())
            lastSent_ = std::chrono::steady_clock::now();
        ::send(fd, pieces[i].constData(), size_t(pieces[i].size()), MSG_NOSIGNAL);
        if (pieces_ == Pieces::Whole || i + 1 == pieces.size())
            continue;
        // Let the client take this piece before the next is sent, so that it really does
        // receive the reply in pieces.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (unreadByClient(clientPort, port_, clientFd) > 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
}

void ScriptedSmtpServer::flood(int fd, const QByteArray& bytes)
{
    QByteArray chunk;
    while (chunk.size() < 65536)
        chunk += bytes;
    for (qint64 sent = 0; sent < kFloodBytes;) {
        const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
        if (n <= 0)
            return; // the client has gone
        sent += n;
    }
}

void ScriptedSmtpServer::trickle(int fd, const QByteArray& bytes)
{
    for (char c : bytes) {
        if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1)
            return;
        // The pause between two bytes, cut short when the client closes or sends anything.
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, kTrickleMs) != 0)
            return;
    }
}

void ScriptedSmtpServer::stall(int fd)
{
    pollfd p{release_, POLLIN, 0};
    ::poll(&p, 1, kPatienceMs);
}

// Reads one command line, or the whole message up to its end of data.
bool ScriptedSmtpServer::readUnit(int fd, bool data, QByteArray& buffer)
{
    const QByteArray end = data ? QByteArrayLiteral("\r\n.\r\n") : QByteArrayLiteral("\r\n");
    while (!buffer.contains(end)) {
        if (!readable(fd))
            return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
        std::lock_guard lock(mutex_);
        received_.append(chunk, n);
    }
    buffer.remove(0, buffer.indexOf(end) + end.size());
    return true;
}

void ScriptedSmtpServer::run()
{
    // Waits for the client, or for wait() when no client is coming.
    pollfd p[2] = {{listener_, POLLIN, 0}, {release_, POLLIN, 0}};
    if (::poll(p, 2, kPatienceMs) <= 0 || !(p[0].revents & POLLIN)) {
        ::close(listener_);
        return;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    ::close(listener_);
    if (fd < 0)
        return;
    accepted_ = true;
    lastSent_ = std::chrono::steady_clock::now();
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // No send of the server's blocks for ever on a client that has stopped reading.
    const timeval patience{kPatienceMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    const quint16 clientPort = ntohs(peer.sin_port);

    QByteArray buffer;
    bool dataNext = false;
    bool open = true;
    for (qsizetype i = 0; i < script_.size() && open; ++i) {
        if (i > 0) {
            if (!readUnit(fd, dataNext, buffer)) {
                open = false;
                break;
            }
        }
        const QByteArray& step = script_[i];
        const qsizetype bar = step.indexOf('|');
        const QByteArray bytes = bar < 0 ? step : step.left(bar);
        const QByteArray then = bar < 0 ? QByteArray() : step.mid(bar + 1);
        if (then == "flood" || then == "trickle") {
            lastSent_ = std::chrono::steady_clock::now();
            if (then == "flood")
                flood(fd, bytes);
            else
                trickle(fd, bytes);
            ::close(fd);
            return;
        }
        sendReply(fd, bytes, clientPort);
        {
            std::lock_guard lock(mutex_);
            dataNext = received_.endsWith("DATA\r\n") && bytes.startsWith("354");
        }
        if (then == "close") {
            ::close(fd);
            return;
        }
        if (then == "reset") {
            resetAndClose(fd);
            return;
        }
        if (then == "dropdata") {
            char chunk[1024];
            const ssize_t n = readable(fd) ? ::recv(fd, chunk, sizeof chunk, 0) : 0;
            if (n > 0) {
                std::lock_guard lock(mutex_);
                received_.append(chunk, n);
            }
            resetAndClose(fd);
            return;
        }
        if (then == "stall") {
            stall(fd);
            ::close(fd);
            return;
        }
        if (then == "silent")
            break;
    }
    // Take whatever comes until the client closes.
    while (open && readable(fd)) {
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        std::lock_guard lock(mutex_);
        received_.append(chunk, n);
    }
    ::close(fd);
}

quint16 closedLoopbackPort()
{
    quint16 port = 0;
    const int fd = loopbackListener(port);
    ::close(fd);
    return port;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}
