/*
 * Runs work on a single pool thread and returns its results as queued calls, so the owner's event
 * loop must run for them, and for the end of busy, to arrive.
 */
#include "interchange/JobThread.h"

namespace interchange {
namespace {

constexpr qsizetype kStepsBetween = 64;

} // namespace

JobThread::JobThread(QObject* owner) : owner_(owner)
{
    pool_.setMaxThreadCount(1);
}

JobThread::~JobThread()
{
    // Set before the wait, so that work which looks at cancelled() can end early.
    cancel_ = true;
    pool_.waitForDone();
}

void JobThread::start(std::function<void()> work)
{
    cancel_ = false;
    busy_ = true;
    pool_.start(std::move(work));
}

void JobThread::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(owner_, std::move(call), Qt::QueuedConnection);
}

void JobThread::finish(std::function<void()> call)
{
    post([this, call = std::move(call)] {
        // Cleared before the call, which may therefore start new work.
        busy_ = false;
        call();
    });
}

bool ProgressPace::due(qsizetype done)
{
    // Step 64 is due at once; step 3 only when 100 ms have passed since the last due.
    if (done % kStepsBetween != 0 && age_.elapsed() < kMs)
        return false;
    age_.restart();
    return true;
}

} // namespace interchange
