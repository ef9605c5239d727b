#include "ScriptedSmtpServer.h"

#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = 15000; // no step of a conversation waits longer than this

// Binds to port 0, so the kernel picks a free port, which getsockname then reports. The socket
// already listens on return, so a client may connect before accept is called.
int loopbackListener(quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    // Lingering for zero seconds makes close send a reset instead of a normal end of stream.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// Bytes that the client's socket has received and its program has not yet read, from the
// kernel's table of TCP sockets; -1 when the socket is not listed.
long unreadByClient(quint16 clientPort, quint16 serverPort)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = QByteArray("0100007F:") +
                             QByteArray::number(clientPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote = QByteArray("0100007F:") +
                              QByteArray::number(serverPort, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f[1] == local && f[2] == remote)
            return f[4].split(':').value(1).toLong(nullptr, 16);
    }
    return -1;
}

} // namespace

ScriptedSmtpServer::ScriptedSmtpServer(QByteArrayList script, Pieces pieces)
    : script_(std::move(script)), pieces_(pieces)
{
    // The listener and its port are set before the thread starts, because run() reads them without
    // a lock.
    listener_ = loopbackListener(port_);
    thread_ = std::thread([this] { run(); });
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    wait();
}

void ScriptedSmtpServer::wait()
{
    if (thread_.joinable())
        thread_.join();
}

QByteArray ScriptedSmtpServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedSmtpServer::sendReply(int fd, const QByteArray& bytes, quint16 clientPort)
{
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
        // Cuts inside the reply code: "250 hello" goes out as "25", then "0 hello".
        pieces << bytes.left(2) << bytes.mid(2);
        break;
    }
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty())
            continue;
        ::send(fd, pieces[i].constData(), size_t(pieces[i].size()), MSG_NOSIGNAL);
        if (pieces_ == Pieces::Whole || i + 1 == pieces.size())
            continue;
        // Let the client take this piece before the next is sent, so that it really does
        // receive the reply in pieces.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // A socket missing from the table gives -1, which ends this wait at once.
        while (unreadByClient(clientPort, port_) > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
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
    // Bytes past the end mark stay in the buffer for the next call, so commands sent together are
    // still answered one by one.
    buffer.remove(0, buffer.indexOf(end) + end.size());
    return true;
}

void ScriptedSmtpServer::run()
{
    if (!readable(listener_)) {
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
    // Without this the kernel could hold a small piece back and join it to the next one.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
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
        // A step may name an action after a bar: "250 ok\r\n|close" sends the reply, then closes
        // the connection.
        const qsizetype bar = step.indexOf('|');
        const QByteArray bytes = bar < 0 ? step : step.left(bar);
        const QByteArray then = bar < 0 ? QByteArray() : step.mid(bar + 1);
        sendReply(fd, bytes, clientPort);
        {
            std::lock_guard lock(mutex_);
            // Only this thread adds to received_, so right after the 354 it still ends with DATA,
            // and the next read runs to the lone period instead of one line.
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
        // The connection stays open and is read below, but no further reply comes, so the client
        // has to give up by itself.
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
