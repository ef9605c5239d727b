#pragma once
// How a send runs (Mailu.h's SendMail): the dialogue as a job on a private thread pool, its
// progress and its end handed back to the user interface's thread over queued connections.

#include "mail/Mailu.h"

#include <QObject>
#include <QRunnable>
#include <exception>

namespace mail {

// Where a send is, for the progress window.
struct SendProgressState
{
    SendStep step = SendStep::Connecting;
    qint64 total = 0; // the message's bytes, once known
    qint64 sent = 0;
};

// What became of a send: its result, or the failure that passed out of it.
struct SendOutcome
{
    SendResult result;
    std::exception_ptr failure;
};

// One send. Created and connected to on the user interface's thread; run on a worker thread,
// which emits both signals (connect them queued). Its members are set at creation and only
// read by the worker thereafter.
class SendJob : public QObject, public QRunnable
{
    Q_OBJECT
public:
    // While `cancelFd` is readable, the send is abandoned (up to the end of data).
    SendJob(QByteArray server, MessageFields fields, SmtpOptions options, int cancelFd);
    void run() override;

signals:
    // The step and bytes so far: at each step, and at most every few milliseconds meanwhile.
    void progressed(const mail::SendProgressState& state);
    // Once, last.
    void finished(const mail::SendOutcome& outcome);

private:
    const QByteArray server_;
    const MessageFields fields_;
    const SmtpOptions options_;
    const int cancelFd_;
};

} // namespace mail
