/*
 * Gathers one page at a time through signal handlers on a single network reply. start() ends a
 * running fetch, resets the shared state and sends the request; from there the redirected handler
 * looks at each new address, readyRead collects bytes into page_, and finished decides the
 * outcome. The timers, the size and redirect checks and cancel() do not report anything
 * themselves: they leave a sentence in stopped_ and abort the reply. The finished handler then
 * passes that sentence on with failed(), or emits fetched() when nothing went wrong.
 */
#include "interchange/ImportFetch.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace interchange {
namespace {

// The system's authorities, as OpenSSL finds them: its store, and the file SSL_CERT_FILE names.
QList<QSslCertificate> authorities()
{
    QList<QSslCertificate> all = QSslConfiguration::systemCaCertificates();
    const QByteArray file = qgetenv("SSL_CERT_FILE");
    if (!file.isEmpty())
        all << QSslCertificate::fromPath(QFile::decodeName(file), QSsl::Pem);
    return all;
}

QString notHttps(const QUrl& to)
{
    return QStringLiteral("The page sends its reader on to an address that is not HTTPS (%1).")
        .arg(to.toDisplayString());
}

} // namespace

ImportFetch::ImportFetch(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    // Both timers fire once. The readyRead handler restarts idle_ but leaves total_ running, so a
    // server that trickles bytes keeps passing the first limit and is still ended by the second.
    idle_.setSingleShot(true);
    total_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        // The reason has to be set before abort(), because the finished handler that abort() sets
        // off reads it. An idleMs of 20000 gives "20 seconds".
        stopped_ =
            QStringLiteral("The server sent nothing for %1 seconds.").arg(limits_.idleMs / 1000);
        if (reply_)
            reply_->abort();
    });
    connect(&total_, &QTimer::timeout, this, [this] {
        stopped_ =
            QStringLiteral("The page did not come within %1 seconds.").arg(limits_.totalMs / 1000);
        if (reply_)
            reply_->abort();
    });
}

ImportFetch::~ImportFetch()
{
    if (reply_) {
        // Disconnected first, so that the finished signal from abort() runs no handler on an
        // object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

std::optional<QUrl> ImportFetch::addressOf(const QString& typed, QString* why)
{
    QString text = typed.trimmed();
    // Text without "://" gets the scheme put in front, so a bare host and path parse as an HTTPS
    // URL. Text that names a scheme keeps it and is judged below.
    if (!text.contains(QLatin1String("://")))
        text = QStringLiteral("https://") + text;
    const QUrl url(text, QUrl::TolerantMode);
    if (url.isValid() && url.scheme() != u"https") {
        if (why)
            *why = QStringLiteral("Marjolet reads web pages over HTTPS only (an address "
                                  "beginning \"https://\").");
        return std::nullopt;
    }
    if (!url.isValid() || url.host().isEmpty()) {
        if (why)
            *why = QStringLiteral("\"%1\" is not a web address.").arg(typed.trimmed());
        return std::nullopt;
    }
    return url;
}

void ImportFetch::start(const QUrl& url, const FetchLimits& limits)
{
    // A fetch still running reports failed() through its own handler here. stopped_ is cleared
    // only afterwards, or the new fetch would inherit the sentence set by cancel().
    cancel();
    limits_ = limits;
    page_.clear();
    stopped_.clear();
    // The first address counts as visited, so a redirect straight back to it is already a loop.
    visited_ = {url};
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(authorities());
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.redirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Marjolet"));
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/ld+json,"
                                   "application/json;q=0.9,*/*;q=0.5");
    reply_ = manager_->get(request);
    QNetworkReply* reply = reply_;
    // Qt follows each redirect itself, at most limits.redirects of them, and never from HTTPS to
    // plain HTTP; each address it is sent on to is looked at here first. (Qt 6.4 loses a reply
    // sent on twice when each redirect waits for our word, UserVerifiedRedirectPolicy: it ends
    // with status 100 and no page, so that policy is not used.)
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& to) {
        if (visited_.contains(to)) {
            stopped_ = QStringLiteral("The page sends its reader round in a loop (%1).")
                           .arg(to.toDisplayString());
            reply->abort();
            return;
        }
        visited_.insert(to);
        if (to.scheme() != u"https")
            stopped_ = notHttps(to);
        if (!stopped_.isEmpty())
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        idle_.start(limits_.idleMs);
        // Takes at most one byte more than the limit: with the default of 8388608 bytes, a page of
        // exactly that size passes and the 8388609th byte shows that it is too large.
        page_ += reply->read(limits_.bytes + 1 - page_.size());
        if (page_.size() > limits_.bytes) {
            stopped_ = QStringLiteral("The page is larger than %1 MB, more than a recipe page "
                                      "holds.")
                           .arg(limits_.bytes / (1024 * 1024));
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != reply_)
            return;
        // A reason set from here goes before the reply's own error, which after abort() says only
        // that the operation was cancelled. Each later test needs an empty why, so the first
        // reason found is the one reported.
        QString why = stopped_;
        if (why.isEmpty() && reply->error() == QNetworkReply::TooManyRedirectsError)
            why = QStringLiteral("The page sends its reader on more than %1 times.")
                      .arg(limits_.redirects);
        if (why.isEmpty() && reply->error() == QNetworkReply::InsecureRedirectError)
            why = notHttps(
                reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl()));
        if (why.isEmpty() && reply->error() != QNetworkReply::NoError)
            why = QStringLiteral("The page could not be fetched: %1").arg(reply->errorString());
        // A reply without a status gives 0 here and is refused like any other outside 200 to 299.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (why.isEmpty() && (status < 200 || status >= 300))
            why = QStringLiteral("The page could not be fetched: the server answered %1.")
                      .arg(status);
        if (why.isEmpty()) {
            // Bytes that no readyRead took are still in the reply, hence the second look at the
            // size.
            page_ += reply->readAll();
            if (page_.size() > limits_.bytes)
                why = QStringLiteral("The page is larger than %1 MB, more than a recipe page "
                                     "holds.")
                          .arg(limits_.bytes / (1024 * 1024));
        }
        const QUrl address = reply->url();
        reply->deleteLater();
        // Cleared before the signals go out, so that busy() is already false for whoever receives
        // them.
        reply_ = nullptr;
        idle_.stop();
        total_.stop();
        if (why.isEmpty())
            emit fetched(page_, address);
        else
            emit failed(why);
    });
    idle_.start(limits_.idleMs);
    total_.start(limits_.totalMs);
}

void ImportFetch::cancel()
{
    if (!reply_)
        return;
    stopped_ = QStringLiteral("The fetch was cancelled.");
    reply_->abort();
}

} // namespace interchange
