#include "mail/Keyring.h"

#include "platform/Secret.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace mail {
namespace {

const QString kService = QStringLiteral("Marjolet mail server");

// Runs a job to its end; the event loop goes on meanwhile.
void run(QKeychain::Job& job, const QString& account)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a file in the clear
    job.setKey(account);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QString keyringAccount(const QString& userName, const QString& server, quint16 port)
{
    return userName + QLatin1Char('@') + server + QLatin1Char(':') + QString::number(port);
}

std::optional<QString> DesktopKeyring::password(const QString& account)
{
    // The job's own bytes, shared: once the job has gone they are ours alone, and overwritten.
    platform::SecretBytes bytes;
    {
        QKeychain::ReadPasswordJob job(kService);
        run(job, account);
        if (job.error() != QKeychain::NoError)
            return std::nullopt;
        bytes = job.binaryData();
    }
    return QString::fromUtf8(bytes.get());
}

bool DesktopKeyring::remember(const QString& account, const QString& password)
{
    // Lent to the job, and overwritten once the job has gone.
    const platform::SecretBytes bytes(password.toUtf8());
    QKeychain::WritePasswordJob job(kService);
    job.setBinaryData(bytes.get());
    run(job, account);
    return job.error() == QKeychain::NoError;
}

void DesktopKeyring::forget(const QString& account)
{
    QKeychain::DeletePasswordJob job(kService);
    run(job, account);
}

} // namespace mail
