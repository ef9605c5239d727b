/*
 * Runs a real syncthing process for a test and drives it over REST. The calls go in order:
 * generate() writes the key and configuration, share() edits that configuration on disk, start()
 * launches the process and waits, and then get(), post() and waitForEvent() talk to it. Both
 * instances must have been through generate() before either shares with the other, since share()
 * copies the peer's device ID and port. The process's output gathers in one buffer, which start()
 * searches for its readiness line and output() quotes in failure messages.
 */
#include "Syncthing.h"

#include "TestEnv.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

namespace {

const QString kProgram = QStringLiteral("/usr/bin/syncthing");

// A loopback port no one listens on just now.
quint16 freePort()
{
    // Port 0 lets the system pick a free port. The probe closes when it goes out of scope, which
    // leaves the port for syncthing to bind.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Sets the text of the element `name` under `parent`, making it when it is not there.
void setChild(QDomDocument& doc, QDomElement parent, const QString& name, const QString& text)
{
    // A QDomElement is a handle on a shared node, so changes through the by-value `parent` reach
    // the document itself.
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) {
        e = doc.createElement(name);
        parent.appendChild(e);
    }
    // The old text goes first; appending alone would join the new value to the generated one.
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.appendChild(doc.createTextNode(text));
}

} // namespace

Syncthing::Syncthing(const QString& name) : name_(name)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Connected here, ahead of the handler start() adds to the same signal. Slots run in the order
    // they were connected, so the new text is already in output_ when start() searches it.
    QObject::connect(&process_, &QProcess::readyRead, [this] { output_ += process_.readAll(); });
}

Syncthing::~Syncthing()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // A polite end first, with ten seconds to shut down, then a forced one. This runs before the
    // members are destroyed, so the process is ended before home_ removes its folder.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool Syncthing::available()
{
    return QFile::exists(kProgram);
}

QByteArray Syncthing::output()
{
    // Takes in what readyRead has not delivered yet, then quotes the last 900 bytes, which keeps a
    // failure message short.
    output_ += process_.readAll();
    return name_.toUtf8() + ": " + output_.right(900);
}

QString Syncthing::address() const
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(listenPort_);
}

QString Syncthing::generate()
{
    if (!home_.isValid())
        return QStringLiteral("no temporary home");
    QProcess gen;
    gen.setProcessChannelMode(QProcess::MergedChannels);
    gen.start(kProgram, {QStringLiteral("generate"), QStringLiteral("--home=") + home_.path(),
                         QStringLiteral("--no-default-folder")});
    // waitForFinished() is false on a timeout and also when the program could not be started, so
    // both end here along with a non-zero exit code.
    if (!gen.waitForFinished(60000) || gen.exitCode() != 0)
        return QStringLiteral("syncthing generate failed: ") + QString::fromUtf8(gen.readAll());
    const QByteArray said = gen.readAll();
    const qsizetype at = said.indexOf("Device ID: ");
    if (at < 0)
        return QStringLiteral("no device ID in: ") + QString::fromUtf8(said);
    // "Device ID: " is 11 characters long, so the ID begins at `at + 11`. It takes 63 characters:
    // eight groups of seven and the seven hyphens between them.
    deviceId_ = QString::fromLatin1(said.mid(at + 11, 63)).trimmed();

    listenPort_ = freePort();
    guiPort_ = freePort();
    QByteArray key(32, Qt::Uninitialized);
    // bounded(36) gives 0 to 35, an index into the 36 letters and digits. Such a key needs no
    // escaping in the XML or in the request header.
    for (char& c : key)
        c = "abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)];
    apiKey_ = key;

    QFile file(home_.filePath(QStringLiteral("config.xml")));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return QStringLiteral("the generated configuration cannot be read");
    // Closed so that the same QFile can be opened again for writing below.
    file.close();
    QDomElement root = doc.documentElement();
    QDomElement gui = root.firstChildElement(QStringLiteral("gui"));
    // call() speaks plain http, so the interface must not ask for TLS.
    gui.setAttribute(QStringLiteral("tls"), QStringLiteral("false"));
    setChild(doc, gui, QStringLiteral("address"), QStringLiteral("127.0.0.1:%1").arg(guiPort_));
    setChild(doc, gui, QStringLiteral("apikey"), QString::fromLatin1(apiKey_));
    QDomElement options = root.firstChildElement(QStringLiteral("options"));
    const QList<std::pair<QString, QString>> settings = {
        {QStringLiteral("listenAddress"), address()},
        {QStringLiteral("globalAnnounceEnabled"), QStringLiteral("false")},
        {QStringLiteral("localAnnounceEnabled"), QStringLiteral("false")},
        {QStringLiteral("relaysEnabled"), QStringLiteral("false")},
        {QStringLiteral("natEnabled"), QStringLiteral("false")},
        {QStringLiteral("urAccepted"), QStringLiteral("-1")},
        {QStringLiteral("autoUpgradeIntervalH"), QStringLiteral("0")},
        {QStringLiteral("startBrowser"), QStringLiteral("false")},
        {QStringLiteral("crashReportingEnabled"), QStringLiteral("false")},
        {QStringLiteral("announceLANAddresses"), QStringLiteral("false")},
        {QStringLiteral("reconnectionIntervalS"), QStringLiteral("1")},
        {QStringLiteral("setLowPriority"), QStringLiteral("false")},
        // A test machine's disk may be nearly full; the test writes a few kilobytes.
        {QStringLiteral("minHomeDiskFree"), QStringLiteral("0")},
    };
    // setChild() changes the first element of a name and leaves later ones alone, which is why
    // further listen addresses are removed after this.
    for (const auto& [name, value] : settings)
        setChild(doc, options, name, value);
    // One listen address only: the one above.
    for (QDomElement e = options.firstChildElement(QStringLiteral("listenAddress"))
                             .nextSiblingElement(QStringLiteral("listenAddress"));
         !e.isNull(); e = options.firstChildElement(QStringLiteral("listenAddress"))
                              .nextSiblingElement(QStringLiteral("listenAddress")))
        options.removeChild(e);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("the configuration cannot be written");
    file.write(doc.toByteArray());
    return {};
}

QString Syncthing::share(const QString& folderId, const QString& path, const Syncthing& peer,
                         int rescanS)
{
    QFile file(home_.filePath(QStringLiteral("config.xml")));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return QStringLiteral("the configuration cannot be read");
    file.close();
    QDomElement root = doc.documentElement();

    // The peer and the folder begin as the generated defaults for a new device and folder
    // (a folder without them would, for one, keep no conflict copies at all).
    const QDomElement defaults = root.firstChildElement(QStringLiteral("defaults"));
    // A deep copy, so the edits below leave the defaults as they were. A missing element stays
    // null through the clone and the conversion, and the check after it catches that.
    QDomElement device =
        defaults.firstChildElement(QStringLiteral("device")).cloneNode(true).toElement();
    if (device.isNull())
        return QStringLiteral("no defaults for a device in the generated configuration");
    device.setAttribute(QStringLiteral("id"), peer.deviceId());
    device.setAttribute(QStringLiteral("name"), peer.name_);
    setChild(doc, device, QStringLiteral("address"), peer.address());
    // firstChildElement() looks at direct children, so the device goes beside the top-level ones
    // and not inside a folder.
    root.insertBefore(device, root.firstChildElement(QStringLiteral("gui")));

    QDomElement folder =
        defaults.firstChildElement(QStringLiteral("folder")).cloneNode(true).toElement();
    if (folder.isNull())
        return QStringLiteral("no defaults for a folder in the generated configuration");
    folder.setAttribute(QStringLiteral("id"), folderId);
    folder.setAttribute(QStringLiteral("label"), folderId);
    folder.setAttribute(QStringLiteral("path"), path);
    folder.setAttribute(QStringLiteral("rescanIntervalS"), QString::number(rescanS));
    folder.setAttribute(QStringLiteral("fsWatcherEnabled"), QStringLiteral("true"));
    folder.setAttribute(QStringLiteral("fsWatcherDelayS"), QStringLiteral("1"));
    // The copied default brings its own device entries; they are cleared so that the members are
    // exactly this instance and the peer.
    for (QDomElement d = folder.firstChildElement(QStringLiteral("device")); !d.isNull();
         d = folder.firstChildElement(QStringLiteral("device")))
        folder.removeChild(d);
    for (const QString& id : {deviceId_, peer.deviceId()}) {
        QDomElement member = doc.createElement(QStringLiteral("device"));
        member.setAttribute(QStringLiteral("id"), id);
        folder.appendChild(member);
    }
    setChild(doc, folder, QStringLiteral("minDiskFree"), QStringLiteral("0"));
    root.insertBefore(folder, root.firstChildElement(QStringLiteral("device")));

    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("the configuration cannot be written");
    file.write(doc.toByteArray());
    return {};
}

QString Syncthing::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home_.path());
    process_.setProcessEnvironment(env);
    process_.start(kProgram, {QStringLiteral("serve"), QStringLiteral("--home=") + home_.path(),
                              QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                              QStringLiteral("--no-upgrade")});
    if (!process_.waitForStarted(10000))
        return QStringLiteral("syncthing did not start: ") + process_.errorString();
    // It says so once its REST interface listens; or it ends, or it takes too long.
    QEventLoop wait;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::finished, &wait, &QEventLoop::quit);
    const auto listening = [this] { return output_.contains("API listening on"); };
    QObject::connect(&process_, &QProcess::readyRead, &wait, [&] {
        if (listening())
            wait.quit();
    });
    // The nested loop ends on the listening line, on the process's end or after 30 seconds.
    bound.start(30000);
    // The line may have arrived already; a quit() before exec() would have no effect, and the loop
    // would then run until the time limit.
    if (!listening())
        wait.exec();
    QString error;
    // The loop has three ways to end, so the line is looked for again. Without it no request is
    // made and `error` stays empty.
    if (!listening() || !get(QStringLiteral("/rest/system/status"), &error))
        return QStringLiteral("syncthing's REST interface did not answer: %1\n%2")
            .arg(error, QString::fromUtf8(output()));
    return {};
}

std::optional<QJsonDocument> Syncthing::get(const QString& path, QString* error, int timeoutMs)
{
    return call("GET", path, error, timeoutMs);
}

std::optional<QJsonDocument> Syncthing::post(const QString& path, QString* error, int timeoutMs)
{
    return call("POST", path, error, timeoutMs);
}

std::optional<QJsonDocument> Syncthing::call(const QByteArray& verb, const QString& path,
                                             QString* error, int timeoutMs)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(guiPort_).arg(path)));
    request.setRawHeader("X-API-Key", apiKey_);
    // A stalled request is aborted after this time and still emits finished, so the loop below
    // ends.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network_.sendCustomRequest(request, verb);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    // Deletion waits for control to return to the event loop, so the reply can still be read
    // below.
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        if (error)
            *error = reply->errorString() + QLatin1Char(' ') + QString::fromUtf8(body);
        return std::nullopt;
    }
    // An answer without a body counts as success and gives an empty document, unlike the nullopt
    // of a failure.
    if (body.trimmed().isEmpty())
        return QJsonDocument();
    QJsonParseError parse;
    QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("not JSON: ") + QString::fromUtf8(body.left(200));
        return std::nullopt;
    }
    return doc;
}

int Syncthing::lastEvent()
{
    // With a limit of 1 the newest event comes back, and a timeout of 0 asks for an answer at
    // once. A failed call and an empty list both give 0, which as `since` means from the
    // beginning.
    const auto events = get(QStringLiteral("/rest/events?since=0&limit=1&timeout=0"));
    if (!events || events->array().isEmpty())
        return 0;
    return events->array().last().toObject().value(QStringLiteral("id")).toInt();
}

bool Syncthing::waitForEvent(const QString& type, int since,
                             const std::function<bool(const QJsonObject&)>& match, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QString error;
    while (clock.elapsed() < timeoutMs) {
        // Whole seconds left, at least 1. With 30000 ms left it is 30, cut to 5 for the poll; with
        // 700 ms left the division gives 0, raised to 1, so the wait can run slightly past
        // timeoutMs. Polls of 5 seconds stay below the 10000 ms transfer timeout, so a quiet one
        // is not aborted.
        const int wait = int(std::max<qint64>(1, (timeoutMs - clock.elapsed()) / 1000));
        // Every event of the default kinds: a filtered stream would begin only when first asked
        // for, and miss what came before.
        const auto events = get(
            QStringLiteral("/rest/events?since=%1&timeout=%2").arg(since).arg(std::min(wait, 5)),
            &error, 10000);
        if (!events) {
            // Kept with the process's output, so the caller's failure message from output() shows
            // why the wait ended early.
            output_ += "\n[test] events: " + error.toUtf8();
            return false;
        }
        for (const QJsonValue& e : events->array()) {
            const QJsonObject event = e.toObject();
            // Moves past events already looked at: from 12, a batch of 13 and 14 without a match
            // makes the next poll ask since 14. `since` is a copy, so the caller's number does not
            // move.
            since = std::max(since, event.value(QStringLiteral("id")).toInt());
            if (event.value(QStringLiteral("type")).toString() == type &&
                (!match || match(event.value(QStringLiteral("data")).toObject())))
                return true;
        }
    }
    return false;
}
