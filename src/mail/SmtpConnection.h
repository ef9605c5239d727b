#pragma once
// The sender's connection to the mail server: one IPv4 stream socket with a deadline on every
// step, which can be secured with TLS (OpenSSL) at connection or after STARTTLS. Replies are
// read whole, multi-line ones included, within bounds.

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
    bool secured() const { return ssl_ != nullptr; }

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
    void waitFor(short events, Clock::time_point deadline);
    void receive(Clock::time_point deadline);
    qint64 write(const char* data, qint64 size, bool more);

    int fd_ = -1;
    int cancelFd_ = -1;
    struct Tls;
    std::unique_ptr<Tls> tls_;
    void* ssl_ = nullptr; // the Tls's SSL, once secured
    QString verifyReason_;
    std::function<void(qint64)> sentBytes_;
    QByteArray pending_; // received but not yet part of a reply
    QByteArray reply_;
};

} // namespace mail
