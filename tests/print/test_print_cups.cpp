// Real print jobs: a CUPS scheduler of the test's own, on a private socket and spool, with a PDF
// queue (cups-pdf) whose output goes to the test's folder. The recipe is printed through the
// program's own print path, and what the printer received is read back.

#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "platform/QtDialogs.h"
#include "print/RecipePrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Starts a scheduler for this run, adds a cups-pdf queue to it and prints recipes through
// print::printRecipe(). initTestCase() writes the configuration, starts cupsd and points
// CUPS_SERVER at its socket; the later steps depend on that. Test functions run in the order they
// are declared, and the case without a queue has to come before the one that adds it. Results are
// read from lpstat, from the scheduler's error log and from the PDF files in the out folder.
// cleanupTestCase() stops the scheduler and removes the settings file from /etc/cups.
const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString backend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
// cups-pdf reads its settings from here only; a queue "cups-pdf:/NAME" reads cups-pdf-NAME.conf.
const QString cupsPdfConfDir = QStringLiteral("/etc/cups");

// True when the file opened, took the whole text and was flushed. The count is compared with the
// UTF-8 size, which can exceed the number of characters, and without flush() a full disk could go
// unnoticed behind the write buffer.
bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.toUtf8()) == text.toUtf8().size() && f.flush();
}

} // namespace

class TestPrintCups : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the process is gone before the folder with
    // its socket and spool is deleted.
    QProcess cupsd;
    QString queue;
    QString socket;
    QString cupsPdfConf;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs a CUPS client program against the private scheduler; its standard output, or empty
    // with `error` set.
    QString client(const QString& program, const QStringList& args, QString* error = nullptr)
    {
        QProcess p;
        // Starts from the whole environment, so PATH and the rest still reach the program. The
        // test's own CUPS_SERVER is set at the end of initTestCase(), too late for the first
        // lpstat calls.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket);
        p.setProcessEnvironment(env);
        p.start(program, args);
        const bool ok = p.waitForStarted(10000) && p.waitForFinished(30000) &&
                        p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // Covers a program that did not start, hung, crashed or gave an exit code other than 0. A
        // hanging one is killed and waited for, so that p is not destroyed while its process runs.
        if (!ok) {
            p.kill();
            p.waitForFinished(5000);
            if (error)
                *error = program + QStringLiteral(": ") + p.errorString() + QLatin1Char(' ') +
                         QString::fromLocal8Bit(p.readAllStandardError());
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // Counts jobs, as lpstat prints one line for each. The empty part after the last line end is
    // skipped: two ended lines give 2, an empty text 0.
    int lineCount(const QString& text) const
    {
        return int(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    // Read afresh on each call, since the scheduler keeps adding to it. The path has to match
    // ErrorLog in cups-files.conf; a log that cannot be opened gives an empty text.
    QString errorLog() const
    {
        QFile f(dir.filePath(QStringLiteral("log/error_log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll());
    }

    QStringList outputs() const
    {
        QStringList files = QDir(path(QStringLiteral("out")))
                                .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        for (QString& f : files)
            f = path(QStringLiteral("out/") + f);
        return files;
    }

private slots:
    void initTestCase()
    {
        if (!runningAsRoot())
            QSKIP("A private CUPS scheduler has to run as root: it runs the PDF backend, which "
                  "refuses to work without root privileges.");
        for (const QString& needed :
             {QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("/usr/sbin/lpadmin"), backend, ppd})
            QVERIFY2(QFile::exists(needed),
                     qPrintable(needed + " is missing: run scripts/install-deps"));
        // The temporary folder starts out open to its owner alone. The permissions set next come
        // to 0755: others can read and enter, but not write.
        QVERIFY(dir.isValid());
        // The scheduler's filters run as user lp and must reach the spool inside.
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        for (const char* sub :
             {"root", "spool/tmp", "cache", "state", "log", "out", "pdfspool", "anonymous"})
            QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
        QFile::setPermissions(path(QStringLiteral("spool/tmp")),
                              QFileDevice::Permissions(0x7777)); // rwx for everyone

        // With process number 4242 the queue is marjolet4242 and its settings file
        // cups-pdf-marjolet4242.conf, so runs side by side do not share either.
        queue = QStringLiteral("marjolet%1").arg(getpid());
        socket = path(QStringLiteral("cups.sock"));
        const QString d = dir.path();
        // Listening on the socket alone opens no network port, and the open /admin location lets
        // lpadmin add a queue without a password. LogLevel debug is needed later, for the argv
        // lines with each job's title and copy count.
        QVERIFY(writeText(path(QStringLiteral("cupsd.conf")),
                          "Listen " + socket +
                              "\n"
                              "LogLevel debug\n"
                              "Browsing No\n"
                              "WebInterface No\n"
                              "DefaultAuthType None\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"));
        // Folders and accounts belong in this second file, not in cupsd.conf. Spool, cache, state
        // and logs go below the temporary folder, while ServerBin and DataDir point to the
        // installed filters and data.
        QVERIFY(writeText(path(QStringLiteral("cups-files.conf")),
                          "ServerRoot " + d + "/root\nRequestRoot " + d + "/spool\nTempDir " + d +
                              "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                              "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                              "ErrorLog " +
                              d + "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " +
                              d + "/log/page_log\nPrintcap " + d +
                              "/printcap\nUser lp\nGroup lp\nSystemGroup root\n"));
        // Set before the write, so that cleanupTestCase() also removes a file left half written.
        // An empty path there means that setup ended earlier.
        cupsPdfConf = cupsPdfConfDir + "/cups-pdf-" + queue + ".conf";
        QVERIFY2(writeText(cupsPdfConf, "Out " + d + "/out\nSpool " + d +
                                            "/pdfspool\nAnonDirName " + d + "/anonymous\nLog " + d +
                                            "/log\nLogType 7\nGrp root\n"),
                 qPrintable("cannot write " + cupsPdfConf));

        cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground. If it went to the background, the process held here
        // would end, and terminate() would have nothing to stop.
        cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                    {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                     QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
        QVERIFY2(cupsd.waitForStarted(10000), qPrintable(cupsd.errorString()));
        // Either outcome ends the wait, so a scheduler that refuses its configuration is reported
        // at once by the next check, with its output, and not after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || cupsd.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY2(cupsd.state() == QProcess::Running,
                 qPrintable("cupsd ended: " + QString::fromLocal8Bit(cupsd.readAll())));
        // The socket can exist before requests are answered, so lpstat is asked until it agrees.
        // "scheduler is not running" does not contain the text looked for.
        QTRY_VERIFY_WITH_TIMEOUT(
            client(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains("is running"), 20000);

        // The program's printers are the private scheduler's: none until the PDF queue is added.
        qputenv("CUPS_SERVER", socket.toLocal8Bit());
    }

    void cleanupTestCase()
    {
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            if (!cupsd.waitForFinished(10000)) {
                cupsd.kill();
                cupsd.waitForFinished(5000);
            }
        }
        if (!cupsPdfConf.isEmpty())
            QFile::remove(cupsPdfConf);
    }

    // A print system without a single queue: the print dialog gives its warning instead of a
    // list with no printer in it, and nothing is printed.
    void noPrintQueueGivesAWarning()
    {
        // Also shows that Qt asks the private scheduler: a queue of the machine's own would be
        // listed here.
        QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList());
        platform::QtDialogs qt;
        print::CurrentPrinter printer;
        QStringList seen;
        // Has to be in place before printRecipe(), which waits while its message box is open. A
        // dialog of another kind is noted by title and closed, so the comparison fails instead of
        // the test hanging.
        whenModal([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seen << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->accept();
            } else {
                seen << QStringLiteral("a dialog: ") + w->windowTitle();
                w->close();
            }
        });
        print::printRecipe({.name = QStringLiteral("Pancakes")}, print::PrintStyle(), printer, qt);
        QCOMPARE(seen, QStringList({"Error: There is no default printer. Please install a printer "
                                    "and try this operation again."}));
        QCOMPARE(
            lineCount(client(QStringLiteral("lpstat"),
                             {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})),
            0);
    }

    void threeCopiesAreThreeJobsOfOneCopy()
    {
        QString error;
        // -E after -p enables the queue and makes it accept jobs; ahead of -p it would ask for
        // encryption. The address after -v ends in the queue's name, which selects the settings
        // file written in initTestCase().
        client(QStringLiteral("/usr/sbin/lpadmin"),
               {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("cups-pdf:/") + queue, QStringLiteral("-P"), ppd,
                // Without it the text of the pages cannot be read back (Type 3 fonts).
                QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
               &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QPrinterInfo::availablePrinterNames().contains(queue));
        print::CurrentPrinter printer;
        printer.get().setPrinterName(queue);
        // Native output sends jobs to CUPS; with PdfFormat Qt would write a file itself and no job
        // would exist.
        QCOMPARE(printer.get().outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(printer.get().printerName(), queue);

        // Both the answer and the printer say 3. If each of the three jobs also carried the
        // printer's setting, nine copies would come out.
        ScriptedDialogs dialogs;
        // The print dialog hands the count chosen to the printer's own copy setting too.
        dialogs.answerPrint(3, [&] { printer.get().setCopyCount(3); });
        print::printRecipe({.date = QStringLiteral("1 May 2001"),
                            .name = QStringLiteral("Pancakes"),
                            .ingredients = QStringLiteral("2 eggs\r\n1 cup flour\r\nmilk"),
                            .directions = QStringLiteral("Whisk everything."),
                            .from = QStringLiteral("old cookbook")},
                           print::PrintStyle(), printer, dialogs);
        QCOMPARE(dialogs.messages(), QStringList());
        QVERIFY(dialogs.unexpected.isEmpty());

        // Every job has completed, and nothing is left waiting.
        const auto done = [&] {
            // At least three, so that a fourth job ends the wait and fails the exact count that
            // follows. The second listing shows jobs not yet finished and must be empty.
            return lineCount(client(QStringLiteral("lpstat"),
                                    {QStringLiteral("-W"), QStringLiteral("completed"),
                                     QStringLiteral("-o"), queue})) >= 3 &&
                   lineCount(client(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue})) == 0;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(done(), qPrintable(errorLog().right(3000)), 120000);
        QCOMPARE(lineCount(client(QStringLiteral("lpstat"),
                                  {QStringLiteral("-W"), QStringLiteral("completed"),
                                   QStringLiteral("-o"), queue})),
                 3);

        // Each job asked the printer for one copy and is titled with the recipe's name (the
        // filters' fourth and third arguments).
        QMap<QString, QString> copies, titles;
        // A line with [Job 7] argv[4]="1" gives the captures 7, 4 and 1, so copies["7"] becomes
        // "1"; argv[3] goes to titles in the same way. Keyed by job number, a repeated line does
        // not count twice, and a size of 3 means three different jobs.
        static const QRegularExpression argv(
            QStringLiteral("\\[Job (\\d+)\\] argv\\[([34])\\]=\"([^\"]*)\""));
        for (const QRegularExpressionMatch& m : argv.globalMatch(errorLog()))
            (m.captured(2) == QLatin1String("4") ? copies : titles)[m.captured(1)] = m.captured(3);
        QCOMPARE(copies.size(), 3);
        for (const QString& count : copies)
            QCOMPARE(count, QStringLiteral("1"));
        QCOMPARE(titles.values(), QStringList(3, QStringLiteral("Pancakes")));

        // The PDF printer names its files after the title.
        const QStringList files = outputs();
        QCOMPARE(files.size(), 3);
        for (const QString& file : files) {
            QVERIFY2(QFileInfo(file).fileName().startsWith(QStringLiteral("Pancakes")),
                     qPrintable(file));
            QString error;
            const QStringList lines = pdfLines(file, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // Has to come before at(0) and at(1), which must not reach past the end of the list.
            QVERIFY2(lines.size() >= 2, qPrintable(file));
            QCOMPARE(lines.at(0), QStringLiteral("Pancakes (1 May 2001) from: old cookbook"));
            QVERIFY2(lines.at(1).startsWith(QStringLiteral("Ingredients: ")),
                     qPrintable(lines.at(1)));
            QCOMPARE(pdfPages(file, &error), 1);
        }
    }
};

QTEST_MAIN(TestPrintCups)
#include "test_print_cups.moc"
