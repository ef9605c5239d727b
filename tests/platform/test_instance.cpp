// One running program per user: where its socket may live, and files handed over from a later
// start exactly as they were named, whatever they hold.

#include "TestEnv.h"

#include "platform/SingleInstance.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs a blocking start's side on a thread of its own while the test's event loop serves.
template <typename F> auto whileServing(F f)
{
    auto result = std::async(std::launch::async, f);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

// Sends raw bytes as a start would, and reads what comes back until the program hangs up.
QByteArray exchange(const QString& socketPath, const QByteArray& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QByteArray reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        char buffer[64];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, n);
    }
    ::close(fd);
    return reply;
}

} // namespace

class TestInstance : public QObject
{
    Q_OBJECT
private slots:
    void socketOnlyInAFolderOfTheUsersOwn()
    {
        QTemporaryDir dir;
        const QString runtime = dir.path() + QStringLiteral("/runtime");
        QVERIFY(QDir().mkdir(runtime));
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        auto socketFor = [](mode_t mode, const QString& path) {
            ::chmod(QFile::encodeName(path).constData(), mode);
            return platform::instanceSocketPath();
        };
        QCOMPARE(socketFor(0700, runtime), runtime + QStringLiteral("/marjolet.socket"));
        QCOMPARE(socketFor(0750, runtime), QString()); // others may enter
        QCOMPARE(socketFor(0711, runtime), QString());
        // A link to a private folder is not that folder.
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        QVERIFY(QFile::link(runtime, dir.path() + QStringLiteral("/link")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path() + QStringLiteral("/link")));
        QCOMPARE(platform::instanceSocketPath(), QString());
        // Another user's folder.
        if (runningAsRoot()) {
            QCOMPARE(::chown(QFile::encodeName(runtime).constData(), 65534, 65534), 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            QCOMPARE(platform::instanceSocketPath(), QString());
        }
        qputenv("XDG_RUNTIME_DIR", before);
    }

    void filesArriveAsNamed()
    {
        QTemporaryDir dir;
        const QString socket = dir.path() + QStringLiteral("/marjolet.socket");
        QVERIFY(!platform::handOver(socket, {QStringLiteral("/r/tea.txt")})); // none listens

        platform::InstanceServer server;
        QVERIFY(server.listen(socket));
        QSignalSpy spy(&server, &platform::InstanceServer::filesHandedOver);
        const QStringList files = {QStringLiteral("/r/tea.txt"),
                                   QStringLiteral("/r/two\nlines and blanks.txt"),
                                   QStringLiteral("/r/Crème brûlée \"Grand'mère\".txt")};
        // The files may have been handed on while the start's side waited for its answer.
        QVERIFY(whileServing([&] { return platform::handOver(socket, files); }));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst().at(0).toStringList(), files);
        // A start with no file still reaches the running program, which comes to the front.
        QVERIFY(whileServing([&] { return platform::handOver(socket, {}); }));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList());
    }

    // What is not a start's message is hung up on, unanswered and without opening anything.
    void garbageIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("another greeting") << QByteArray("HELLO 1 1\n/r/tea.txt\0", 21);
        QTest::newRow("no count") << QByteArray("MARJOLET 1 x\n");
        QTest::newRow("bytes after the last file") << QByteArray("MARJOLET 1 1\n/a\0/b\0", 19);
        QTest::newRow("a line that never ends") << QByteArray(4096, 'M');
    }

    void garbageIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString socket = dir.path() + QStringLiteral("/marjolet.socket");
        platform::InstanceServer server;
        QVERIFY(server.listen(socket));
        QSignalSpy spy(&server, &platform::InstanceServer::filesHandedOver);
        QCOMPARE(whileServing([&] { return exchange(socket, bytes); }), QByteArray());
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
    }

    // A program that ended without removing its socket leaves the file behind: the next start
    // finds no one there, takes the place and is reached by the start after it.
    void aSocketLeftBehindIsReplaced()
    {
        QTemporaryDir dir;
        const QString socket = dir.path() + QStringLiteral("/marjolet.socket");
        {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socket);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }
        QVERIFY(QFileInfo::exists(socket));
        QVERIFY(!platform::handOver(socket, {}));
        platform::InstanceServer server;
        QVERIFY(server.listen(socket));
        QSignalSpy spy(&server, &platform::InstanceServer::filesHandedOver);
        QVERIFY(whileServing([&] { return platform::handOver(socket, {QStringLiteral("/a")}); }));
        QTRY_COMPARE(spy.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestInstance)
#include "test_instance.moc"
