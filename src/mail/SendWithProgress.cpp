#include "mail/SendWithProgress.h"

#include "mail/SendProgress.h"

#include <QMetaObject>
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

} // namespace

SendResult sendWithProgress(QWidget* parent, const QByteArray& server, const MessageFields& fields,
                            const SmtpOptions& options)
{
    CancelEvent cancel;
    SendProgress progress(parent, [&cancel] { cancel.set(); });
    // Everything the sending thread tells goes to the window through its event queue.
    auto post = [&progress](auto call) {
        QMetaObject::invokeMethod(&progress, call, Qt::QueuedConnection);
    };
    SendObserver observer;
    observer.cancelDescriptor = cancel.fd();
    observer.step = [&](SendStep step) { post([&progress, step] { progress.setStep(step); }); };
    observer.total = [&](qint64 bytes) { post([&progress, bytes] { progress.setTotal(bytes); }); };
    observer.sent = [&](qint64 bytes) { post([&progress, bytes] { progress.addSent(bytes); }); };

    SendResult result;
    std::exception_ptr failure;
    std::thread sender([&] {
        try {
            result = deliverMail(server, fields, options, observer);
        } catch (...) {
            failure = std::current_exception();
        }
        post([&progress] { progress.finish(); });
    });
    progress.exec();
    sender.join();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace mail
