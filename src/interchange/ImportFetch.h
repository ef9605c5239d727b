#pragma once
// A recipe page fetched by its web address: over HTTPS only, the server's certificate checked
// against the system's store (OpenSSL's, SSL_CERT_FILE included), every redirect to HTTPS too and
// at most a few of them, and the page bounded in size and in time: a server that stops sending,
// or sends too slowly to finish, is given up on with a sentence that says so.

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

namespace interchange {

struct FetchLimits
{
    qint64 bytes = 8ll * 1024 * 1024;
    int idleMs = 20000;  // with no byte received
    int totalMs = 60000; // for the whole page
    int redirects = 5;
};

class ImportFetch : public QObject
{
    Q_OBJECT
public:
    explicit ImportFetch(QObject* parent = nullptr);
    ~ImportFetch() override;

    // The address as typed, made a URL: "https://" is assumed when it names no scheme; none
    // (with `why` set) when it is not an HTTPS address.
    static std::optional<QUrl> addressOf(const QString& typed, QString* why);

    void start(const QUrl& url, const FetchLimits& limits = {});
    void cancel();
    bool busy() const { return reply_ != nullptr; }

signals:
    // Emitted on the thread that made the fetch: the page and the address it was finally read
    // from, or the reason it could not be.
    void fetched(const QByteArray& page, const QUrl& address);
    void failed(const QString& why);

private:
    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    QTimer idle_;
    QTimer total_;
    FetchLimits limits_;
    QByteArray page_;
    QString stopped_;    // why the fetch was stopped from here
    QSet<QUrl> visited_; // the addresses this fetch was sent to
};

} // namespace interchange
