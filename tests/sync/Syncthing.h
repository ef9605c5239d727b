#pragma once
// A real Syncthing (Debian's syncthing) for one test: a home of its own in a temporary folder,
// its generated configuration edited so that it listens on a free loopback port, finds no one
// by itself (no global or local discovery, no relays, no NAT, no usage reports) and speaks REST
// on loopback with an API key of the test's own. Started by start(), ended with the value.

#include <QByteArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class Syncthing
{
public:
    // `name` tells the instance apart in what a failure says.
    explicit Syncthing(const QString& name);
    ~Syncthing();
    Syncthing(const Syncthing&) = delete;
    Syncthing& operator=(const Syncthing&) = delete;

    // Whether Debian's syncthing is there to run.
    static bool available();

    // The key and configuration generated; the device ID then is known. Empty, or what went
    // wrong.
    QString generate();
    const QString& deviceId() const { return deviceId_; }
    // The address other instances reach it at: tcp://127.0.0.1:PORT.
    QString address() const;

    // Shares the folder at `path` as `folderId` with `peer`, which it reaches at its address;
    // the folder is looked at again every `rescanS` seconds and its changes followed as they
    // happen. Written into the configuration: before start().
    QString share(const QString& folderId, const QString& path, const Syncthing& peer, int rescanS);

    // Starts it and waits until its REST interface answers. Empty, or what went wrong.
    QString start();

    // REST calls on its own interface: the JSON answer, or none (and why in `error`). Waits
    // for the answer while the event loop runs.
    std::optional<QJsonDocument> get(const QString& path, QString* error = nullptr,
                                     int timeoutMs = 10000);
    std::optional<QJsonDocument> post(const QString& path, QString* error = nullptr,
                                      int timeoutMs = 10000);

    // The number of the newest event so far.
    int lastEvent();
    // Waits for an event of `type` after event `since` whose data `match` accepts (none: any),
    // through the REST interface's long poll. Whether one came within `timeoutMs`.
    bool waitForEvent(const QString& type, int since,
                      const std::function<bool(const QJsonObject&)>& match, int timeoutMs);

    // What it printed, for a failure's message.
    QByteArray output();

private:
    std::optional<QJsonDocument> call(const QByteArray& verb, const QString& path, QString* error,
                                      int timeoutMs);

    QString name_;
    QTemporaryDir home_;
    QString deviceId_;
    QByteArray apiKey_;
    quint16 listenPort_ = 0;
    quint16 guiPort_ = 0;
    QProcess process_;
    QByteArray output_;
    QNetworkAccessManager network_;
};
