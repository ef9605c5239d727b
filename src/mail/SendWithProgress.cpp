#include "mail/SendWithProgress.h"

#include "mail/SendProgress.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>
#include <exception>
#include <openssl/crypto.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace mail {
namespace {

// An event the sender's waits watch: once set, the send is abandoned.
class CancelEvent
{
public:
    CancelEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~CancelEvent()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CancelEvent(const CancelEvent&) = delete;
    CancelEvent& operator=(const CancelEvent&) = delete;
    int fd() const { return fd_; }
    void set() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }

private:
    int fd_;
};

constexpr int kBatchMs = 25;        // progress goes back at most this often
constexpr int kWindowAfterMs = 400; // a send that ends sooner shows no window

} // namespace

SendJob::SendJob(QByteArray server, MessageFields fields, SmtpOptions options, int cancelFd)
    : server_(std::move(server)), fields_(std::move(fields)), options_(std::move(options)),
      cancelFd_(cancelFd)
{}

void SendJob::run()
{
    // On the worker thread: the send itself, its progress handed back in batches.
    SendProgressState state;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    auto report = [&](bool force) {
        if (force || sinceBatch.elapsed() >= kBatchMs) {
            emit progressed(state);
            sinceBatch.restart();
        }
    };
    SendObserver observer;
    observer.cancelDescriptor = cancelFd_;
    observer.step = [&](SendStep step) {
        state.step = step;
        report(true);
    };
    observer.total = [&](qint64 bytes) {
        state.total = bytes;
        report(true);
    };
    observer.sent = [&](qint64 bytes) {
        state.sent += bytes;
        report(false);
    };
    SendOutcome outcome;
    try {
        outcome.result = deliverMail(server_, fields_, options_, observer);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // OpenSSL keeps state for each thread that used it and frees it as the thread ends, after
    // the thread's own work has returned: Qt's threads are detached, and a program ending right
    // after a send could clean up OpenSSL while this thread still freed its own (a crash at
    // exit). Freed here, it is gone before the send returns; a later send on this thread makes
    // it again.
    OPENSSL_thread_stop();
    report(true);
    emit finished(outcome);
}

SendResult SendMail(platform::Dialogs& dialogs, const QByteArray& server,
                    const MessageFields& fields, const SmtpOptions& options, QWidget* parent)
{
    CancelEvent cancel;
    SendJob job(server, fields, options, cancel.fd());
    job.setAutoDelete(false);

    // What the worker hands back arrives here, on the user interface's thread.
    QObject receiver;
    SendProgressState state;
    SendOutcome outcome;
    bool done = false;
    SendProgress* window = nullptr;
    QObject::connect(
        &job, &SendJob::progressed, &receiver,
        [&](const SendProgressState& s) {
            state = s;
            if (window)
                window->setState(s.step, s.total, s.sent);
        },
        Qt::QueuedConnection);
    QObject::connect(
        &job, &SendJob::finished, &receiver,
        [&](const SendOutcome& o) {
            outcome = o;
            done = true;
            if (window)
                window->finish();
        },
        Qt::QueuedConnection);

    // A private pool: one worker for this send, gone with it.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.start(&job);

    // A send that ends at once shows no window: until it has taken a moment the user interface
    // goes on painting, and takes no input.
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(kWindowAfterMs);
    const auto events = QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents;
    while (!done && (!parent || clock.elapsed() < kWindowAfterMs))
        QCoreApplication::processEvents(events);
    if (!done) {
        SendProgress progress(parent, [&cancel] { cancel.set(); });
        window = &progress;
        progress.setState(state.step, state.total, state.sent);
        // The window takes clicks: the pointer says that work goes on meanwhile.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        progress.exec(); // until finished() closes it
        QApplication::restoreOverrideCursor();
        window = nullptr;
    }
    pool.waitForDone();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if (!outcome.result.sent() && !outcome.result.error.isEmpty())
        dialogs.error(outcome.result.error);
    return outcome.result;
}

} // namespace mail
