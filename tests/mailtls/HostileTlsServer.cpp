/*
 * Serves one client on a loopback port from a thread of its own: a short clear-text SMTP dialogue
 * if STARTTLS is wanted, then the chosen fault in place of a handshake. The constructor has the
 * port ready before it starts the thread, which then records what the client did. The clear text
 * has no lock, so read it only after wait() has joined the thread.
 */
#include "HostileTlsServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void sendAll(int fd, const QByteArray& bytes)
{
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
}

} // namespace

HostileTlsServer::HostileTlsServer(bool startTls, Fault fault) : startTls_(startTls), fault_(fault)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // Port 0 lets the kernel pick a free one, and getsockname reads it back. If a step fails,
    // port() stays 0 and no thread starts, so wait() returns at once.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 2) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

HostileTlsServer::~HostileTlsServer()
{
    // The thread may still be using the listener, so it is joined before the close.
    wait();
    ::close(listener_);
}

void HostileTlsServer::wait()
{
    if (thread_.joinable())
        thread_.join();
}

bool HostileTlsServer::readLine(int fd, QByteArray& line)
{
    line.clear();
    char c = 0;
    // Taking one byte at a time leaves whatever follows the newline in the socket for the fault to
    // read.
    while (!line.endsWith('\n')) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0 || ::recv(fd, &c, 1, 0) != 1)
            return false;
        line += c;
    }
    clearText_ += line;
    return true;
}

// Reads and drops what comes until the client closes or `ms` pass.
bool HostileTlsServer::waitForClose(int fd, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char sink[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            // 0 is an orderly close and an error such as a reset counts as closed too; EAGAIN and
            // EINTR only mean try again.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return true;
        }
    }
    return false;
}

void HostileTlsServer::run()
{
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 20000) <= 0)
        return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (startTls_) {
        QByteArray line;
        sendAll(fd, "220 ready\r\n");
        if (!readLine(fd, line))
            return (void)::close(fd);
        sendAll(fd, "250-hello\r\n250-AUTH PLAIN LOGIN\r\n250 STARTTLS\r\n");
        if (!readLine(fd, line))
            return (void)::close(fd);
        sendAll(fd, "220 go ahead\r\n");
    }
    switch (fault_) {
    case Fault::Reset: {
        pollfd p{fd, POLLIN, 0};
        char hello[64];
        if (::poll(&p, 1, 20000) > 0)
            ::recv(fd, hello, sizeof hello, 0);
        // Lingering for zero seconds makes close() send a reset instead of an orderly end.
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(fd);
        clientClosed_ = true; // the reset ends it on both sides
        return;
    }
    case Fault::Garbage: {
        QByteArray garbage;
        for (int i = 0; i < 2000; ++i)
            garbage += char((i * 37 + 11) % 256);
        garbage[0] = '2'; // no handshake record begins so
        sendAll(fd, garbage);
        clientClosed_ = waitForClose(fd, 30000);
        break;
    }
    case Fault::Trickle: {
        // A handshake record's header and the start of a server hello, one byte at a time.
        const QByteArray record("\x16\x03\x03\x00\x7a\x02\x00\x00\x76\x03\x03", 11);
        // The wait for a close is also the pause between bytes: 40 rounds of 1500 ms give up after
        // about 60 s. The 11 bytes repeat, so round 11 sends the first again.
        for (int i = 0; i < 40 && !clientClosed_; ++i) {
            sendAll(fd, record.mid(i % record.size(), 1));
            clientClosed_ = waitForClose(fd, kTrickleMs);
        }
        break;
    }
    }
    ::close(fd);
}
