#include "mail/SendWithProgress.h"

#include "mail/SendProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <sys/eventfd.h>
#include <thread>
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

// What the sending thread tells, read by the user interface at each tick of its timer. The
// sending thread touches nothing of Qt's objects.
struct Shared
{
    std::atomic<int> step{int(SendStep::Connecting)};
    std::atomic<qint64> total{0};
    std::atomic<qint64> sent{0};
    std::atomic<bool> done{false};
};

constexpr int kTickMs = 25;
constexpr int kWindowAfterMs = 400;

} // namespace

SendResult sendWithProgress(QWidget* parent, const QByteArray& server, const MessageFields& fields,
                            const SmtpOptions& options)
{
    CancelEvent cancel;
    Shared shared;
    SendObserver observer;
    observer.cancelDescriptor = cancel.fd();
    observer.step = [&shared](SendStep step) { shared.step = int(step); };
    observer.total = [&shared](qint64 bytes) { shared.total = bytes; };
    observer.sent = [&shared](qint64 bytes) { shared.sent += bytes; };

    SendResult result;
    std::exception_ptr failure;
    std::thread sender([&] {
        try {
            result = deliverMail(server, fields, options, observer);
        } catch (...) {
            failure = std::current_exception();
        }
        shared.done = true;
    });

    // A send that ends at once shows no window: until it has taken a moment the user interface
    // goes on painting, and takes no input.
    QEventLoop brief;
    QTimer tick;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&tick, &QTimer::timeout, &brief, [&] {
        if (shared.done || clock.elapsed() >= kWindowAfterMs)
            brief.quit();
    });
    tick.start(kTickMs);
    brief.exec(QEventLoop::ExcludeUserInputEvents);
    tick.stop();

    if (!shared.done) {
        SendProgress progress(parent, [&cancel] { cancel.set(); });
        QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
            const bool done = shared.done;
            // The step first: the bytes it has sent are counted before it moves on.
            const auto step = SendStep(shared.step.load());
            progress.setState(step, shared.total, shared.sent);
            if (done)
                progress.finish();
        });
        tick.start(kTickMs);
        // The window takes clicks: the pointer says that work goes on meanwhile.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        progress.exec();
        QApplication::restoreOverrideCursor();
        tick.stop();
    }
    sender.join();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace mail
