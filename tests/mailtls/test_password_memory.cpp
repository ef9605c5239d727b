// After a send that logs in, no copy of the password is left anywhere in the program's memory:
// not as the field's text (UTF-16), not as the bytes that went out (UTF-8), not in the base64 of
// the login's command. The password is made afresh for each run and typed one key at a time;
// this test never holds it whole, only masked (each byte XOR a mask), so the scan of the
// process's memory finds no copy of its own.

#include "MailTlsTests.h"
#include "TlsDialogFixture.h"
#include "TlsTestServer.h"

#include <QRandomGenerator>
#include <QtTest>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using Mode = TlsTestServer::Mode;

// A pattern to look for, kept masked.
struct Masked
{
    QString name;
    QByteArray bytes; // each byte XOR the mask
};

// Looks for one pattern in what was read at `at`; matches start before `starts`.
void findIn(const unsigned char* buffer, qsizetype got, qsizetype starts, quint64 at,
            const Masked& p, unsigned char mask, QStringList& found)
{
    const qsizetype n = p.bytes.size();
    const unsigned char first = static_cast<unsigned char>(p.bytes[0]) ^ mask;
    for (qsizetype i = 0; i + n <= got && i < starts; ++i) {
        const void* hit = ::memchr(buffer + i, first, size_t(starts - i));
        if (!hit)
            break;
        i = static_cast<const unsigned char*>(hit) - buffer;
        if (i + n > got)
            break;
        qsizetype j = 1;
        while (j < n && (buffer[i + j] ^ mask) == static_cast<unsigned char>(p.bytes[j]))
            ++j;
        if (j == n)
            found << QStringLiteral("%1 at 0x%2").arg(p.name).arg(at + i, 0, 16);
    }
}

// The pages from `at` on that are in memory, as far as they go in a row (at most to `end`);
// `at` itself when its page is not.
quint64 residentRun(quint64 at, quint64 end, bool wanted)
{
    const quint64 page = quint64(::sysconf(_SC_PAGESIZE));
    constexpr quint64 kPages = 1 << 16;
    std::vector<unsigned char> in(kPages);
    while (at < end) {
        const quint64 pages = std::min<quint64>(kPages, (end - at) / page);
        if (pages == 0 || ::mincore(reinterpret_cast<void*>(at), pages * page, in.data()) != 0)
            return wanted ? at : end;
        if (!wanted) {
            // The first page in memory: the kernel gives 0 or 1 for each.
            if (const void* hit = ::memchr(in.data(), 1, size_t(pages)))
                return at + quint64(static_cast<const unsigned char*>(hit) - in.data()) * page;
        } else {
            for (quint64 i = 0; i < pages; ++i) {
                if (!(in[i] & 1))
                    return at + i * page;
            }
        }
        at += pages * page;
    }
    return end;
}

quint64 resident(quint64 at, quint64 end)
{
    return residentRun(at, end, true);
}

quint64 nextResident(quint64 at, quint64 end)
{
    return residentRun(at, end, false);
}

// Where the patterns stand in the process's readable memory: each as "name at 0x...".
QStringList findInMemory(const QList<Masked>& patterns, unsigned char mask)
{
    constexpr size_t kChunk = 1 << 20;
    qsizetype longest = 0;
    for (const Masked& p : patterns)
        longest = std::max(longest, p.bytes.size());
    // The scan's buffer is a mapping of its own, left out of the scan.
    const size_t room = kChunk + size_t(longest);
    auto* buffer = static_cast<unsigned char*>(
        ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (buffer == MAP_FAILED)
        return {QStringLiteral("(no room to scan)")};
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (mem < 0 || !maps.open(QIODevice::ReadOnly)) {
        ::munmap(buffer, room);
        return {QStringLiteral("(memory cannot be read)")};
    }
    const QList<QByteArray> regions = maps.readAll().split('\n');
    QStringList found;
    for (const QByteArray& region : regions) {
        const QList<QByteArray> parts = region.simplified().split(' ');
        if (parts.size() < 2 || !parts[1].startsWith('r'))
            continue;
        if (parts.size() > 5 && parts[5].startsWith("[v")) // [vvar], [vsyscall]: not memory
            continue;
        const QList<QByteArray> range = parts[0].split('-');
        const quint64 start = range.value(0).toULongLong(nullptr, 16);
        const quint64 end = range.value(1).toULongLong(nullptr, 16);
        if (start == quint64(reinterpret_cast<quintptr>(buffer)))
            continue;
        // Only the pages in memory: a sanitizer's shadow reserves terabytes never touched.
        for (quint64 at = start; at < end;) {
            const quint64 stop = resident(at, end);
            for (; at < stop; at += kChunk) {
                const size_t want = size_t(std::min<quint64>(room, stop - at));
                const ssize_t got = ::pread(mem, buffer, want, off_t(at));
                if (got <= 0)
                    break;
                for (const Masked& p : patterns)
                    findIn(buffer, got, std::min<qsizetype>(got, kChunk), at, p, mask, found);
            }
            at = std::max(at, stop);
            at = nextResident(at, end);
        }
    }
    ::close(mem);
    explicit_bzero(buffer, room);
    ::munmap(buffer, room);
    return found;
}

// The base64 of bytes, masked; the plain bytes are overwritten.
QByteArray maskedBase64(std::string plain, unsigned char mask)
{
    QByteArray encoded = QByteArray::fromRawData(plain.data(), qsizetype(plain.size())).toBase64();
    explicit_bzero(plain.data(), plain.size());
    for (char& c : encoded)
        c = char(c ^ mask);
    return encoded;
}

// The forms the password takes on its way out, masked.
QList<Masked> maskedPatterns(const QByteArray& password, unsigned char mask)
{
    QByteArray utf16;
    for (char c : password) {
        utf16 += c;
        utf16 += char(mask); // the high byte, 0, masked
    }
    std::string login; // room first, so that growing leaves no copy behind
    login.reserve(size_t(password.size()) + 16);
    login.push_back('\0');
    login += "ann";
    login.push_back('\0');
    std::string alone;
    alone.reserve(size_t(password.size()) + 16);
    for (char c : password) {
        login.push_back(char(c ^ mask));
        alone.push_back(char(c ^ mask));
    }
    return {{QStringLiteral("the password (UTF-8)"), password},
            {QStringLiteral("the password (UTF-16)"), utf16},
            {QStringLiteral("AUTH PLAIN's base64"), maskedBase64(std::move(login), mask)},
            {QStringLiteral("AUTH LOGIN's base64"), maskedBase64(std::move(alone), mask)}};
}

} // namespace

class TestPasswordMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // No desktop session: no keyring service to be found.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QVERIFY2(authority_.ok(), "the test certificates could not be made");
    }

    void noCopyAfterASend_data()
    {
        QTest::addColumn<QString>("mechanism");
        QTest::newRow("AUTH PLAIN") << QStringLiteral("PLAIN");
        QTest::newRow("AUTH LOGIN") << QStringLiteral("LOGIN");
    }
    void noCopyAfterASend()
    {
        QFETCH(QString, mechanism);
        auto* random = QRandomGenerator::global();
        const auto mask = static_cast<unsigned char>(0x80 | random->bounded(1, 128));
        const char* const letters =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QByteArray password(24, Qt::Uninitialized); // masked
        for (char& c : password)
            c = char(letters[random->bounded(62)] ^ mask);

        TlsTestServer server(authority_, Mode::StartTls, QStringLiteral("good"), mechanism, "ann",
                             password, mask);
        QVERIFY(server.port() != 0);
        {
            TlsDialogFixture f;
            f.fill(QStringLiteral("localhost"));
            f.chooseSettings(QStringLiteral("STARTTLS"), server.port(), true,
                             QStringLiteral("ann"));
            bool asked = false;
            ModalWatch watch([&](QWidget* modal) {
                if (modal->objectName() != QLatin1String("password"))
                    return false;
                asked = true;
                auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("Password"));
                for (char c : password)
                    typeText(edit, QString(QChar(char16_t(static_cast<unsigned char>(c) ^ mask))));
                okButton(modal)->click();
                return true;
            });
            QTest::mouseClick(f.button(1), Qt::LeftButton);
            QVERIFY(asked);
            QCOMPARE(f.dialogs.messages(), QStringList());
            QVERIFY(!f.dialog->isVisible());
            QCOMPARE(server.stored(1), kStoredRecipe);
            QCOMPARE(server.logins(), mechanism.toLatin1() + " ann ok\n");

            // With the dialog still there, closed after the send.
            QCOMPARE(findInMemory(maskedPatterns(password, mask), mask), QStringList());
        }
    }

private:
    TestAuthority authority_;
};

QTEST_MAIN(TestPasswordMemory)
#include "test_password_memory.moc"
