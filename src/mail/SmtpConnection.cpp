/*
 * Carries a mail dialogue over one non-blocking socket, in plain text or through OpenSSL. sendText
 * and readReply try a transfer first and give its outcome to settle, which waits in waitFor until
 * the socket is ready or throws. Each operation fixes its deadline once, so all its small
 * transfers share one time limit. connect comes first, then startTls if wanted; sendSome and
 * receiveSome choose TLS once the handshake has completed. Bytes received beyond a reply stay in
 * pending_ for the next one.
 */
#include "mail/SmtpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mail {
namespace {

// These bounds keep a server that never ends a line or a reply from filling the memory.
constexpr qsizetype kReplyLineLimit = 1000; // bytes of one reply line, CR LF included
constexpr qsizetype kReplyLimit = 64 * 1024;

// OpenSSL reads and writes the socket through these, so that a write to a closed connection
// is an error (EPIPE) and never a SIGPIPE that would end the program.
int fdOf(BIO* bio)
{
    // The descriptor itself is stored in the data pointer, so there is nothing to free with the
    // BIO.
    return int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

int bioWrite(BIO* bio, const char* data, int size)
{
    // SSL_get_error tells "try again" from a real failure by the retry flags. Old ones are cleared
    // first, and a new one is set only for errors that pass by themselves.
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(fdOf(bio), data, size_t(size), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return int(n);
}

int bioRead(BIO* bio, char* data, int size)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(fdOf(bio), data, size_t(size), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    // 0 is the server's end of the stream. It sets no retry flag, so OpenSSL does not take it for
    // a wait.
    return int(n);
}

long bioCtrl(BIO*, int command, long, void*)
{
    // OpenSSL flushes during the handshake and takes 0 for a failure. Nothing is buffered here, so
    // a flush succeeds at once.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int bioCreate(BIO* bio)
{
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* socketMethod()
{
    // Built at the first use, then shared by all connections and never freed, since each BIO keeps
    // pointing to it.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "marjolet mail socket");
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_ctrl(m, bioCtrl);
        BIO_meth_set_create(m, bioCreate);
        return m;
    }();
    return method;
}

// Sorts OpenSSL's verification codes into the kinds a caller tells apart. A self-signed
// certificate gives Untrusted, for example, and a revoked one falls to NotVerified.
TlsResult verifyResult(long code)
{
    switch (code) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return TlsResult::Expired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return TlsResult::OtherName;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return TlsResult::Untrusted;
    default:
        return TlsResult::NotVerified;
    }
}

} // namespace

struct SmtpConnection::Tls
{
    // Either pointer may still be null when startTls gave up halfway.
    ~Tls()
    {
        if (ssl)
            SSL_free(ssl); // frees the BIO too
        if (context)
            SSL_CTX_free(context);
    }
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    bool secured = false; // the handshake has completed
    bool broken = false;  // after a fatal error no close_notify may be sent
};

SmtpConnection::SmtpConnection()
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{}

SmtpConnection::~SmtpConnection()
{
    close();
}

void SmtpConnection::close()
{
    // The notice needs the open descriptor, so TLS is taken down before the socket is closed. A
    // second call, as from the destructor, finds no TLS state and -1 and skips both.
    if (secured() && !tls_->broken)
        SSL_shutdown(tls_->ssl); // one close_notify, not waited for
    tls_.reset();
    // OpenSSL's error queue belongs to the thread, not to the connection, so entries left here
    // could spoil a later SSL_get_error elsewhere.
    ERR_clear_error();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool SmtpConnection::secured() const
{
    return tls_ && tls_->secured;
}

void SmtpConnection::waitFor(short events, Clock::time_point deadline)
{
    // poll may be interrupted, or its time cut short by the cap below, so each round works out
    // afresh what is left.
    while (true) {
        // Rounded up: a time-out never ends before its full time.
        const auto remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero())
            throw SmtpAbort{};
        const auto left = std::chrono::ceil<milliseconds>(remaining).count();
        pollfd p[2] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}};
        // Example: 0.4 ms left polls for 1 ms, not for 0, which would spin. A very long wait is
        // cut to 1,000,000 ms to fit an int, and the loop goes on from there.
        const int n = ::poll(p, cancelFd_ >= 0 ? 2 : 1, int(std::min<long long>(left, 1'000'000)));
        // Checked before the socket, so an abandoned send wins when both are ready in the same
        // poll.
        if (n > 0 && cancelFd_ >= 0 && (p[1].revents & POLLIN))
            throw SmtpCancelled{};
        if (n > 0)
            return;
        if (n < 0 && errno != EINTR)
            return; // the next call on the socket reports the error
    }
}

bool SmtpConnection::connect(const sockaddr_in& address, milliseconds timeout)
{
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    // A non-blocking connect normally goes on in the background, and an interrupted one does so
    // too; writability marks its end.
    if (errno != EINPROGRESS && errno != EINTR)
        return false;
    try {
        // Only the time-out becomes false here; SmtpCancelled passes through to the caller.
        waitFor(POLLOUT, Clock::now() + timeout);
    } catch (const SmtpAbort&) {
        return false;
    }
    // Writability tells that the attempt has ended, not how; SO_ERROR holds the outcome, 0 for
    // success.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    // A connection the server took and at once reset was made all the same: the dialogue
    // then fails at its first receive, as with any other reset.
    return error == 0 || error == ECONNRESET || error == EPIPE;
}

TlsResult SmtpConnection::startTls(const QByteArray& host, milliseconds timeout)
{
    // Whatever came before the handshake was sent in the clear and may have been put there by
    // anyone on the way: it is not read as a reply.
    pending_.clear();
    // SSL_get_error looks at the thread's error queue as well, so it must be empty before the
    // handshake.
    ERR_clear_error();
    tls_ = std::make_unique<Tls>();
    Tls& t = *tls_;
    t.context = SSL_CTX_new(TLS_client_method());
    if (!t.context)
        return TlsResult::Failed;
    SSL_CTX_set_min_proto_version(t.context, TLS1_2_VERSION);
    // With this mode a refused certificate ends the handshake, so a result of 1 from SSL_connect
    // means that both the chain and the name were accepted.
    SSL_CTX_set_verify(t.context, SSL_VERIFY_PEER, nullptr);
    // The system's store, as OpenSSL finds it (its own SSL_CERT_FILE and SSL_CERT_DIR
    // included).
    SSL_CTX_set_default_verify_paths(t.context);
    // sendText goes on after a partial write with a moved pointer, which OpenSSL accepts only in
    // these modes.
    SSL_CTX_set_mode(t.context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    t.ssl = SSL_new(t.context);
    BIO* bio = t.ssl ? BIO_new(socketMethod()) : nullptr;
    if (!bio)
        return TlsResult::Failed;
    BIO_set_data(bio, reinterpret_cast<void*>(intptr_t(fd_)));
    // One BIO serves both directions. The SSL object now owns it, and passing it twice uses up a
    // single reference.
    SSL_set_bio(t.ssl, bio, bio);

    in_addr ip{};
    // An address is compared with the certificate's IP entries and sent without a server name,
    // since that extension carries only host names. A host name is both sent and checked. Either
    // must be set before SSL_connect.
    if (::inet_pton(AF_INET, host.constData(), &ip) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(t.ssl), host.constData());
    } else {
        SSL_set_tlsext_host_name(t.ssl, host.constData());
        SSL_set_hostflags(t.ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(t.ssl, host.constData());
    }

    // The handshake takes several exchanges, which all share this one deadline.
    const auto deadline = Clock::now() + timeout;
    try {
        while (true) {
            const int r = SSL_connect(t.ssl);
            if (r == 1)
                break;
            const int error = SSL_get_error(t.ssl, r);
            if (error == SSL_ERROR_WANT_READ) {
                waitFor(POLLIN, deadline);
            } else if (error == SSL_ERROR_WANT_WRITE) {
                waitFor(POLLOUT, deadline);
            } else {
                t.broken = true;
                // X509_V_OK here means that something other than the certificate failed, such as a
                // reset; otherwise the code gives the reason shown to the user.
                const long code = SSL_get_verify_result(t.ssl);
                ERR_clear_error();
                if (code == X509_V_OK)
                    return TlsResult::Failed;
                verifyReason_ = QString::fromUtf8(X509_verify_cert_error_string(code));
                return verifyResult(code);
            }
        }
    } catch (const SmtpAbort&) {
        t.broken = true;
        ERR_clear_error();
        return TlsResult::Failed;
    } catch (const SmtpCancelled&) {
        t.broken = true;
        ERR_clear_error();
        throw;
    }
    // secured() looks at this flag, not at whether tls_ exists, so a half-made handshake never
    // counts as secured.
    t.secured = true;
    return TlsResult::Secured;
}

SmtpConnection::Io SmtpConnection::tlsFailure()
{
    // The _ex calls return 0 on every failure, hence the 0. The error must be asked for before the
    // queue is cleared, since SSL_get_error reads it.
    const int error = SSL_get_error(tls_->ssl, 0);
    ERR_clear_error();
    // The direction comes from OpenSSL and not from the operation: a TLS write may have to read
    // first, and the reverse.
    if (error == SSL_ERROR_WANT_READ)
        return {Io::WantRead};
    if (error == SSL_ERROR_WANT_WRITE)
        return {Io::WantWrite};
    // Closed (with close_notify: then one may still be sent back) or broken.
    tls_->broken = error != SSL_ERROR_ZERO_RETURN;
    return {error == SSL_ERROR_ZERO_RETURN ? Io::Closed : Io::Failed};
}

SmtpConnection::Io SmtpConnection::sendSome(const char* data, qint64 size, bool more)
{
    if (secured()) {
        size_t written = 0;
        // At most 1 MiB is offered in one call; sendText's loop brings the rest.
        const int chunk = int(std::min<qint64>(size, 1 << 20));
        if (SSL_write_ex(tls_->ssl, data, size_t(chunk), &written) == 1)
            return {Io::Moved, qint64(written)};
        return tlsFailure();
    }
    // MSG_MORE lets the kernel hold back a partly filled packet for the text that follows. The TLS
    // branch makes no use of `more`.
    const ssize_t n = ::send(fd_, data, size_t(size), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (n > 0)
        return {Io::Moved, n};
    if (n == 0)
        return {Io::WantWrite};
    // An interrupted send counts as a full buffer; if there is room, the poll returns at once and
    // the send is repeated.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {Io::WantWrite};
    return {Io::Failed};
}

SmtpConnection::Io SmtpConnection::receiveSome(char* data, qint64 size)
{
    if (secured()) {
        size_t n = 0;
        if (SSL_read_ex(tls_->ssl, data, size_t(size), &n) == 1)
            return {Io::Moved, qint64(n)};
        return tlsFailure();
    }
    const ssize_t n = ::recv(fd_, data, size_t(size), 0);
    if (n > 0)
        return {Io::Moved, n};
    if (n == 0)
        return {Io::Closed};
    if (errno == EINTR)
        return {Io::Again};
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return {Io::WantRead};
    return {Io::Failed};
}

// Returning means that the caller may use the moved bytes or try again. It does not wait after
// Moved or Again.
void SmtpConnection::settle(const Io& io, Clock::time_point deadline)
{
    switch (io.state) {
    case Io::WantRead:
        waitFor(POLLIN, deadline);
        return;
    case Io::WantWrite:
        waitFor(POLLOUT, deadline);
        return;
    case Io::Moved:
    case Io::Again:
        return;
    case Io::Closed:
    case Io::Failed:
        break;
    }
    throw SmtpAbort{};
}

void SmtpConnection::sendText(QByteArrayView text, milliseconds timeout, bool more)
{
    const auto deadline = Clock::now() + timeout;
    const char* data = text.data();
    qsizetype left = text.size();
    while (left > 0) {
        const Io io = sendSome(data, left, more);
        settle(io, deadline);
        // Nothing has moved, so the same bytes are offered again.
        if (io.state != Io::Moved)
            continue;
        data += io.bytes;
        left -= io.bytes;
        // Hears what really went out: 10 bytes sent as 6 and 4 give two calls.
        if (sentBytes_)
            sentBytes_(io.bytes);
    }
}

bool SmtpConnection::readReply(milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    reply_.clear();
    while (true) {
        // pending_ is searched before anything is received, since an earlier receive may already
        // have brought this reply.
        const qsizetype end = pending_.indexOf('\n');
        if (end >= 0) {
            const qsizetype length = end + 1;
            if (length > kReplyLineLimit || reply_.size() + length > kReplyLimit)
                throw SmtpAbort{};
            // Example: "250-a" is followed by another round and "250 b" ends the reply. A bare
            // "250" with LF has length 4, but its fourth byte is the LF, so it ends the reply too.
            const bool goesOn = length >= 4 && pending_[3] == '-';
            reply_ += pending_.left(length);
            pending_.remove(0, length);
            if (!goesOn)
                return reply_.startsWith("25");
            continue;
        }
        // Without a line end in this many bytes, the line can no longer fit its limit.
        if (pending_.size() >= kReplyLineLimit)
            throw SmtpAbort{};
        receive(deadline);
    }
}

void SmtpConnection::receive(Clock::time_point deadline)
{
    // One receive may bring part of a line or several lines. It returns after the first bytes, so
    // that readReply can look for a line end before waiting again.
    char buffer[4096];
    while (true) {
        const Io io = receiveSome(buffer, sizeof buffer);
        settle(io, deadline);
        if (io.state == Io::Moved) {
            pending_.append(buffer, qsizetype(io.bytes));
            return;
        }
    }
}

} // namespace mail
