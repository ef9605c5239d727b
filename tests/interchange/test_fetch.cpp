// Web addresses fetched over HTTPS from a real server on loopback (https_server.py) whose
// certificate the tests' own authority signed: a recipe page read by its address, through a
// redirect or a chain of them too, and each way a fetch must be given up: an untrusted certificate,
// a redirect loop, a redirect away from HTTPS, a server that trickles or never answers, a page too
// large, an address that is not HTTPS.

#include "Imported.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "interchange/HtmlReader.h"
#include "interchange/ImportDialog.h"
#include "interchange/ImportFetch.h"
#include "recipe/RecipeFile.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

using interchange::FetchLimits;
using interchange::ImportFetch;

namespace {

// Served as soup.html and later compared byte for byte with what was fetched, so any edit here
// changes both sides. The values in the JSON-LD script (name, author, ingredients, step) are
// repeated in the expected recipes below and have to be changed with it.
const QByteArray kPage = R"(<!DOCTYPE html>
<html><head><title>Soup</title>
<script type="application/ld+json">
{"@context": "https://schema.org", "@type": "Recipe", "name": "Nettle Soup",
 "author": {"@type": "Person", "name": "Wren"},
 "recipeIngredient": ["1 bag nettles", "1 onion"],
 "recipeInstructions": [{"@type": "HowToStep", "text": "Wash the nettles."}]}
</script></head>
<body><p>Nettle soup, the <b>best</b> in spring.</body></html>
)";

// The tests' authority (trusted through SSL_CERT_FILE) and the server, once for the program.
class Server
{
public:
    // Blocks until the certificates are made and the server has named its port, or until a wait
    // runs out. The certificates come first because the server is given their folder on its
    // command line. Nothing is thrown or reported here; a failed step shows in ok().
    Server()
    {
        // execute() waits for the script and returns its exit code, or a negative number when it
        // could not start or crashed, so only a clean exit sets the flag.
        certificates_ = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                          {QStringLiteral(MAILTLS_TEST_DIR "/make_certificates.py"),
                                           certs_.path()}) == 0;
        writeBytes(pages_.filePath("soup.html"), kPage);
        // The server's error output goes to the test's own, while its standard output stays
        // readable here, because the port arrives on it.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(IMPORT_TEST_DIR "/https_server.py"), certs_.path(), pages_.path()});
        // The server's first line is its port: "40123\n" is trimmed and becomes 40123. Text that
        // is no number turns into 0, which ok() takes as no server.
        if (process_.waitForStarted(10000) && process_.waitForReadyRead(20000))
            port_ = quint16(process_.readLine().trimmed().toUInt());
    }
    // The process is killed and waited for before the members are destroyed, so that the temporary
    // folders it was given are not removed while it still runs.
    ~Server()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool ok() const { return certificates_ && port_ != 0; }
    QString ca() const { return certs_.filePath(QStringLiteral("ca.pem")); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("https://localhost:%1%2").arg(port_).arg(path));
    }

private:
    // The folders are declared before the process: members are destroyed in reverse order, so the
    // process goes first.
    QTemporaryDir certs_;
    QTemporaryDir pages_;
    QProcess process_;
    // Stays 0 until the server has reported a port.
    quint16 port_ = 0;
    bool certificates_ = false;
};

// What one fetch came to: page and address are filled on success, failure otherwise. The fields of
// the other case keep their empty defaults, which the tests check as well.
struct Outcome
{
    QByteArray page;
    QUrl address;
    QString failure;
};

// Turns the signals of ImportFetch into a plain return value by running the event loop until one
// of the two arrives. Without limits given, the defaults of FetchLimits hold.
Outcome fetch(const QUrl& url, const FetchLimits& limits = {})
{
    ImportFetch f;
    Outcome out;
    bool done = false;
    // Both signals are connected before start(), so that an answer given during start() itself
    // would not be missed.
    QObject::connect(&f, &ImportFetch::fetched, [&](const QByteArray& page, const QUrl& at) {
        out.page = page;
        out.address = at;
        done = true;
    });
    QObject::connect(&f, &ImportFetch::failed, [&](const QString& why) {
        out.failure = why;
        done = true;
    });
    f.start(url, limits);
    // qWaitFor keeps processing events while it waits. The text set after 60 seconds matches no
    // expected failure, so a fetch that never answers fails its test instead of hanging the
    // program.
    if (!QTest::qWaitFor([&done] { return done; }, 60000))
        out.failure = QStringLiteral("(no answer within a minute)");
    return out;
}

} // namespace

// The cases share one server and the process-wide SSL_CERT_FILE, so a case that changes the
// variable has to put it back before it can return.
class TestFetch : public QObject
{
    Q_OBJECT
    std::unique_ptr<Server> server;

private slots:
    // Runs before the other cases. A skip here skips them all, so a machine without the Python
    // modules reports a skip and not a row of failures.
    void initTestCase()
    {
        server = std::make_unique<Server>();
        if (!server->ok())
            QSKIP("no HTTPS test server (python3 and python3-cryptography are needed)");
        // Has to be set before the first fetch: without it the test authority is unknown and the
        // handshake is refused, as aCertificateNoOneTrustsIsRefused() shows.
        qputenv("SSL_CERT_FILE", QFile::encodeName(server->ca()));
    }
    void cleanupTestCase() { server.reset(); }

    void aPageIsFetchedAndItsRecipeRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("by its address") << "/pages/soup.html";
        QTest::newRow("through a redirect") << "/redirect/soup.html";
    }

    void aPageIsFetchedAndItsRecipeRead()
    {
        QFETCH(QString, path);
        const Outcome o = fetch(server->url(path));
        QCOMPARE(o.failure, QString());
        QCOMPARE(o.page, kPage);
        // The address reported is the one the page finally came from, not the one asked for, so
        // both rows expect the same.
        QCOMPARE(o.address, server->url("/pages/soup.html"));
        QList<QStringList> recipes;
        interchange::readHtml(
            o.page,
            [&](interchange::ImportedRecipe&& r) {
                recipes << shown(r);
                return true;
            },
            {}, o.address.toString());
        QCOMPARE(recipes, QList<QStringList>{
                              expected("", "Nettle Soup", {"1 bag nettles", "1 onion"},
                                       {"Wash the nettles."}, "Wren, " + o.address.toString())});
    }

    // A chain of redirects, each to an address of its own: followed to the page when it is as
    // long as the limit, given up when it is one longer, whatever the limit is set to.
    void aChainOfRedirectsIsFollowedUpToTheLimit_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("failure");
        // Each pair of rows stands on both sides of a limit: 5 redirects pass a limit of 5 and 6
        // do not. The second pair, with a limit of 2, shows that the count and the number in the
        // message follow the setting.
        QTest::newRow("as many as the limit") << 5 << 5 << "";
        QTest::newRow("one more than the limit")
            << 6 << 5 << "The page sends its reader on more than 5 times.";
        QTest::newRow("as many as a lower limit") << 2 << 2 << "";
        QTest::newRow("one more than a lower limit")
            << 3 << 2 << "The page sends its reader on more than 2 times.";
    }
    void aChainOfRedirectsIsFollowedUpToTheLimit()
    {
        QFETCH(int, hops);
        QFETCH(int, limit);
        QFETCH(QString, failure);
        FetchLimits limits;
        QCOMPARE(limits.redirects, 5); // what a fetch from the dialog allows
        limits.redirects = limit;
        const Outcome o = fetch(server->url(QStringLiteral("/chain/%1").arg(hops)), limits);
        QCOMPARE(o.failure, failure);
        // A chain given up must leave no page and no address behind, not even that of the last
        // redirect reached.
        QCOMPARE(o.page, failure.isEmpty() ? kPage : QByteArray());
        QCOMPARE(o.address, failure.isEmpty() ? server->url("/pages/soup.html") : QUrl());
    }

    // Rows about a redirect or the size get 20 and 60 seconds, so that no time limit ends them
    // first. PORT stands for the server's port, which is not known until it runs.
    void aFetchGivenUpSaysWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<QString>("failure");
        QTest::newRow("a redirect loop")
            << "/loop" << 20000 << 60000
            << "The page sends its reader round in a loop (https://localhost:PORT/loop).";
        QTest::newRow("a redirect to plain HTTP")
            << "/tohttp" << 20000 << 60000
            << "The page sends its reader on to an address that is not HTTPS "
               "(http://127.0.0.1:PORT/pages/x.html).";
        // The idle limit of 2000 ms is far below the total of 60000 ms, so it is the one that ends
        // the fetch, and the message gives it in seconds.
        QTest::newRow("a server that never answers")
            << "/silent" << 2000 << 60000 << "The server sent nothing for 2 seconds.";
        // A server that keeps sending a little does not trip the idle limit of 2 seconds, so the
        // total of 3 seconds has to end the fetch.
        QTest::newRow("a server that trickles")
            << "/trickle" << 2000 << 3000 << "The page did not come within 3 seconds.";
        QTest::newRow("a page of 100 MB") << "/big" << 20000 << 60000
                                          << "The page is larger than 8 MB, more than a recipe "
                                             "page holds.";
    }

    void aFetchGivenUpSaysWhy()
    {
        QFETCH(QString, path);
        QFETCH(int, idleMs);
        QFETCH(int, totalMs);
        QFETCH(QString, failure);
        FetchLimits limits;
        limits.idleMs = idleMs;
        limits.totalMs = totalMs;
        const Outcome o = fetch(server->url(path), limits);
        // Puts the real port into the expected text; rows without PORT are left as they are.
        QCOMPARE(o.failure,
                 QString(failure).replace("PORT", QString::number(server->url("/").port())));
        QCOMPARE(o.page, QByteArray());
    }

    void aCertificateNoOneTrustsIsRefused()
    {
        qunsetenv("SSL_CERT_FILE");
        const Outcome o = fetch(server->url("/pages/soup.html"));
        // Restored before the checks, because a failing check returns from the function and would
        // leave later cases without the authority.
        qputenv("SSL_CERT_FILE", QFile::encodeName(server->ca()));
        // Only the beginning is compared, as the rest of the text is the TLS library's own
        // wording.
        QVERIFY2(o.failure.startsWith("The page could not be fetched: SSL handshake failed"),
                 qPrintable(o.failure));
        QCOMPARE(o.page, QByteArray());
    }

    // An empty url means that the typed text is refused, and why then holds the reason. For an
    // accepted address why is empty.
    void onlyHttpsAddressesAreTaken_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("why");
        QTest::newRow("no scheme") << "example.org/soup"
                                   << "https://example.org/soup"
                                   << "";
        // Blanks around the address are dropped, while the one inside is kept and encoded as %20.
        QTest::newRow("https") << " https://example.org/a b "
                               << "https://example.org/a%20b"
                               << "";
        QTest::newRow("plain http") << "http://example.org/"
                                    << ""
                                    << "Marjolet reads web pages over HTTPS only (an address "
                                       "beginning \"https://\").";
        QTest::newRow("a file") << "file:///etc/passwd"
                                << ""
                                << "Marjolet reads web pages over HTTPS only (an address "
                                   "beginning \"https://\").";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "\"\" is not a web address.";
    }

    void onlyHttpsAddressesAreTaken()
    {
        QFETCH(QString, typed);
        QFETCH(QString, url);
        QFETCH(QString, why);
        QString said;
        const auto got = ImportFetch::addressOf(typed, &said);
        // FullyEncoded is needed to see the %20: the default form of toString() would show it as a
        // blank again.
        QCOMPARE(got ? got->toString(QUrl::FullyEncoded) : QString(), url);
        QCOMPARE(said, why);
    }

    void theDialogImportsAPageByItsAddress()
    {
        TestProgramDir dir;
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Answer::Ok); // the summary
        interchange::ImportDialog dialog(dialogs, dir.path());
        // The spy is made before the click, so that it is already listening when the reading ends.
        QSignalSpy ended(&dialog, &interchange::ImportDialog::readingEnded);
        dialog.findChild<QLineEdit*>("AddressEdit")
            ->setText(server->url("/pages/soup.html").toString());
        dialog.findChild<QPushButton*>("ReadAddressButton")->click();
        QVERIFY(ended.wait(60000));
        auto* list = dialog.findChild<QTreeWidget*>("RecipeList");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Nettle Soup"));
        // The second column, which names the file for recipes read from files, holds the page's
        // address here.
        QCOMPARE(list->topLevelItem(0)->text(1), server->url("/pages/soup.html").toString());
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.findChild<QPushButton*>("ImportButton")->click();
        QVERIFY(finished.wait(60000));
        QCOMPARE(dialogs.messages(), QStringList({"Information: 1 recipe imported."}));
        // The file takes its name from the recipe and lies directly in the folder given to the
        // dialog. The two ingredients are joined by CRLF.
        QCOMPARE(
            readBytes(dir.file("Nettle Soup.txt")),
            recipe::recipeBytes({.name = "Nettle Soup",
                                 .ingredients = "1 bag nettles\r\n1 onion",
                                 .directions = "Wash the nettles.",
                                 .from = "Wren, " + server->url("/pages/soup.html").toString()}));
    }
};

QTEST_MAIN(TestFetch)
#include "test_fetch.moc"
