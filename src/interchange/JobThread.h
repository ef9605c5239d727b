#pragma once
// The one worker thread of an import or an export: work handed to it runs on a private pool's
// single thread, one piece after another, and what it posts back runs on the thread that made
// the job (the user interface's), over queued calls, in the order posted. The work looks at
// cancelled() between recipes.

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace interchange {

class JobThread
{
public:
    // Calls posted back run on `owner`'s thread, and not at all once it is gone.
    explicit JobThread(QObject* owner);
    ~JobThread(); // cancels and waits for the work
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Runs `work` on the worker thread; busy until finish() has run.
    void start(std::function<void()> work);
    // From the work: runs `call` on the owner's thread.
    void post(std::function<void()> call);
    // From the work, last: runs `call` on the owner's thread, no longer busy.
    void finish(std::function<void()> call);

    void cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_; }
    bool busy() const { return busy_; }

private:
    QObject* owner_;
    QThreadPool pool_;
    std::atomic<bool> cancel_{false};
    bool busy_ = false; // on the owner's thread only
};

// When work tells its progress: every so many steps, and at least this often however slow each
// step is, so that the bar moves and Cancel is seen soon.
class ProgressPace
{
public:
    ProgressPace() { age_.start(); }
    bool due(qsizetype done);

    // A batch of results goes back once it is this old, too.
    static constexpr qint64 kMs = 100;

private:
    QElapsedTimer age_;
};

} // namespace interchange
