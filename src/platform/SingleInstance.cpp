/*
 * Lets a later start pass its file list over a Unix socket to the program already running. A start
 * picks the path, takes the InstanceLock and tries handOver, which blocks on a plain socket; if
 * that fails it goes on to InstanceServer::listen, still holding the lock, because listen may
 * remove the socket it finds there. The server side runs from Qt's event loop and gathers a
 * message piece by piece. message and parse are the two ends of one format and have to change
 * together.
 */
#include "platform/SingleInstance.h"

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What goes over the socket: "MARJOLET 1 <count>\n", then each path in the file system's own
// encoding followed by a NUL byte (a path cannot hold one). The running program answers "ok\n"
// once it has them all.

namespace platform {
namespace {

// In handOver this bounds a single wait on the socket, not the whole exchange; in the server it
// runs from the moment a connection is accepted.
constexpr int kTimeoutMs = 5000;
// The server drops a connection that has sent more than this (1048576 bytes), even if the list is
// complete.
constexpr qsizetype kMaxMessage = 1 << 20;
const QByteArray kMagic("MARJOLET 1 ");
const QByteArray kOk("ok\n");

// A folder of this user's alone: a real folder, owned by the user, that no one else may enter.
bool privateFolder(const QByteArray& path)
{
    struct stat st
    {
    };
    // lstat does not follow a link, so a link fails S_ISDIR. Mode 0700 leaves nothing under the
    // mask 077, while 0750 leaves 050 and is refused.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The kernel supplies these credentials, not the other program. A query that fails counts as
// another user.
bool samePeer(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Also true on an error or a hang-up, which poll reports unasked; the send or recv that follows
// then meets it.
bool waitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int r;
    do
        r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

QByteArray message(const QStringList& files)
{
    // Two files, /a and /b, give the magic, "2\n", then "/a" and "/b" each with its NUL. No files
    // give a count of 0 and nothing after the newline, which is still a complete message.
    QByteArray out = kMagic + QByteArray::number(files.size()) + '\n';
    for (const QString& f : files)
        out += QFile::encodeName(f) + '\0';
    return out;
}

// The files of a complete message; none while it is incomplete; `bad` when it cannot become one.
std::optional<QStringList> parse(const QByteArray& data, bool& bad)
{
    bad = false;
    const qsizetype eol = data.indexOf('\n');
    if (eol < 0) {
        // What has come so far must be a beginning of kMagic or start with it. kMagic takes 11
        // bytes, so 32 leave 21 for the count, more than the digits of a 64-bit number need.
        bad = !kMagic.startsWith(data.left(kMagic.size())) || data.size() > 32;
        return std::nullopt;
    }
    bool ok = false;
    // If the newline comes before the magic ends, this length is negative and the number means
    // nothing; the startsWith test below refuses such data whatever the count.
    const qsizetype count = data.mid(kMagic.size(), eol - kMagic.size()).toLongLong(&ok);
    if (!data.startsWith(kMagic) || !ok || count < 0) {
        bad = true;
        return std::nullopt;
    }
    QStringList files;
    qsizetype at = eol + 1;
    while (files.size() < count) {
        const qsizetype end = data.indexOf('\0', at);
        // A path still lacks its NUL. Nothing is kept between calls: the next one parses the
        // longer data from the start.
        if (end < 0)
            return std::nullopt;
        files << QFile::decodeName(data.mid(at, end - at));
        at = end + 1;
    }
    // Bytes after the last counted path spoil the whole message.
    bad = at != data.size();
    return bad ? std::nullopt : std::optional<QStringList>(files);
}

} // namespace

QString instanceSocketPath()
{
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    // An absolute folder that fails the check gives no path at all; only an unset or relative
    // value leads to the folder under /tmp.
    if (folder.startsWith('/')) {
        if (!privateFolder(folder))
            return {};
    } else {
        folder = "/tmp/marjolet-" + QByteArray::number(::getuid());
        // EEXIST is let through because an earlier start may have made the folder; privateFolder
        // then decides whether it is this user's.
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return {};
        if (!privateFolder(folder))
            return {};
    }
    const QByteArray path = folder + "/marjolet.socket";
    // One byte of sun_path is kept for the closing NUL, so a field of 108 bytes takes a path of at
    // most 107.
    if (path.size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        return {};
    return QFile::decodeName(path);
}

// Blocks until the present holder lets go. If the lock file cannot be opened, fd_ stays negative
// and the start goes on without a lock.
InstanceLock::InstanceLock(const QString& socketPath)
{
    fd_ = ::open(QFile::encodeName(socketPath + QStringLiteral(".lock")).constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

// The lock file itself stays: if it were deleted, one start could hold a lock on the old file
// while another locks a new one of the same name.
InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

bool handOver(const QString& socketPath, const QStringList& files)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool taken = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && samePeer(fd)) {
        const QByteArray out = message(files);
        qsizetype sent = 0;
        while (sent < out.size() && waitFor(fd, POLLOUT, kTimeoutMs)) {
            // With MSG_NOSIGNAL a peer that has gone shows as an error here instead of a SIGPIPE,
            // which would end the process.
            const ssize_t n =
                ::send(fd, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno != EINTR)
                break;
            sent += n > 0 ? n : 0;
        }
        QByteArray reply;
        // Skipped unless the whole message went out. The three bytes of the reply may come in
        // pieces, so they are gathered; a peer that closes early ends the loop.
        while (sent == out.size() && reply.size() < kOk.size() && waitFor(fd, POLLIN, kTimeoutMs)) {
            char buffer[8];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0 && !(n < 0 && errno == EINTR))
                break;
            reply.append(buffer, n > 0 ? n : 0);
        }
        taken = reply == kOk;
    }
    ::close(fd);
    return taken;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

bool InstanceServer::listen(const QString& socketPath)
{
    if (socketPath.isEmpty())
        return false;
    if (server_->listen(socketPath))
        return true;
    // No one answered there: a socket left by a program that ended without removing it.
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

void InstanceServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!samePeer(int(socket->socketDescriptor()))) {
            socket->abort();
            continue;
        }
        // A start that says nothing in time is let go.
        QTimer::singleShot(kTimeoutMs, socket, [socket] { socket->abort(); });
        // Shared with the slot below because a message may take several readyRead signals to
        // arrive; it goes when the connection does.
        auto data = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, data] {
            *data += socket->readAll();
            bool bad = false;
            const std::optional<QStringList> files = parse(*data, bad);
            if (bad || data->size() > kMaxMessage) {
                socket->abort();
                return;
            }
            if (!files)
                return;
            // The answer tells that the list has arrived, not that the files could be opened.
            // disconnectFromServer still lets bytes not yet written go out before it closes.
            socket->write(kOk);
            socket->flush();
            socket->disconnectFromServer();
            // Opened from the event loop, apart from this socket, since opening may show boxes.
            QTimer::singleShot(0, this, [this, files = *files] { emit filesHandedOver(files); });
        });
    }
}

} // namespace platform
