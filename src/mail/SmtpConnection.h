#pragma once
// The sender's connection to the mail server: one IPv4 stream socket with a deadline on every
// step, which can be secured with TLS (OpenSSL) at connection or after STARTTLS. Replies are
// read whole, multi-line ones included, within bounds. Every send and receive takes one path,
// with the TLS layer, once there, beneath it.
// Raw OpenSSL over POSIX sockets, not QSslSocket: the dialogue is fixed to the byte (each command
// one send, no reads ahead, MSG_MORE and MSG_NOSIGNAL), which Qt's buffered socket does not let us
// hold to.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>

namespace mail {

// Leaves the dialogue at once: a receive or send error, a time-out, a bound passed.
struct SmtpAbort
{
};

// The user abandoned the send.
struct SmtpCancelled
{
};

// What became of a TLS handshake.
enum class TlsResult {
    Secured,
    Failed,      // the handshake did not complete: reset, garbage, time-out, protocol
    Expired,     // the server's certificate has expired (or is not yet valid)
    Untrusted,   // no chain to a certificate authority of the system's store
    OtherName,   // issued for another name than the server's
    NotVerified, // any other reason the certificate was refused
};

class SmtpConnection
{
public:
    using milliseconds = std::chrono::milliseconds;

    SmtpConnection();
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    bool valid() const { return fd_ >= 0; }
    void close();

    // While `fd` is readable, every wait throws SmtpCancelled; -1 for none.
    void setCancelDescriptor(int fd) { cancelFd_ = fd; }
    // Called with the number of bytes of each send as they go out.
    void setSentBytesListener(std::function<void(qint64)> listener)
    {
        sentBytes_ = std::move(listener);
    }

    bool connect(const sockaddr_in& address, milliseconds timeout);

    // The TLS handshake for `host` (a name or an IPv4 address), checked against the system's
    // certificate store; no protocol below TLS 1.2. Anything received before it is dropped.
    TlsResult startTls(const QByteArray& host, milliseconds timeout);
    // OpenSSL's reason for the last certificate refused.
    QString verifyReason() const { return verifyReason_; }
    bool secured() const;

    // Sends every byte; a short send goes on with the rest. `more` says more text follows at
    // once, so small lines go out together with the next.
    void sendText(QByteArrayView text, milliseconds timeout, bool more = false);

    // Reads one whole reply, to the end of its last line ("NNN " or "NNN" ends it, "NNN-" goes
    // on). True when it begins "25". Past a bound, at a time-out, or when the server closes
    // before the reply ends: SmtpAbort.
    bool readReply(milliseconds timeout);
    const QByteArray& reply() const { return reply_; }

private:
    using Clock = std::chrono::steady_clock;

    // What one send or receive on the connection (plain, or through TLS) did.
    struct Io
    {
        enum State { Moved, WantRead, WantWrite, Again, Closed, Failed };
        State state = Failed;
        qint64 bytes = 0; // when Moved
    };
    Io sendSome(const char* data, qint64 size, bool more);
    Io receiveSome(char* data, qint64 size);
    // What a TLS send or receive that moved nothing means.
    Io tlsFailure();
    // Waits as the last Io asks (for reading, for writing, or not at all); SmtpAbort on a
    // closed or broken connection.
    void settle(const Io& io, Clock::time_point deadline);
    void waitFor(short events, Clock::time_point deadline);
    void receive(Clock::time_point deadline);

    int fd_ = -1;
    int cancelFd_ = -1;
    struct Tls;
    std::unique_ptr<Tls> tls_; // once the handshake has completed
    QString verifyReason_;
    std::function<void(qint64)> sentBytes_;
    QByteArray pending_; // received but not yet part of a reply
    QByteArray reply_;
};

} // namespace mail
