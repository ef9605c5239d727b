#include "recovery/Keeper.h"

#include "platform/IoError.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace recovery {
namespace {

// A pause in the typing this long writes the window's file...
constexpr int kPauseMs = 300;
// ...and a change waits at most this long for one, so that steady typing is kept as well.
constexpr int kMostWaitMs = 1000;

} // namespace

Record Keeper::recordOf(TMDIChild* window, qint64 typedAt) const
{
    const bool bound = window->Tag != 0;
    return {.fields = window->fields(),
            .path = window->Label6,
            .bound = bound,
            .typedAt = typedAt,
            .known = bound ? documents_.knownStamp(window) : std::nullopt};
}

Keeper::Keeper(recipe::Documents& documents, const QString& folderPath, QObject* parent)
    : QObject(parent), documents_(documents), folder_(folderPath)
{
    // One thread: the writes and removals of a file happen in the order they were asked for.
    writer_.setMaxThreadCount(1);
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &Keeper::flush);
    connect(&documents_, &recipe::Documents::windowsChanged, this, &Keeper::follow);
    // A window that followed its file to another name, or whose file is gone.
    connect(&documents_, &recipe::Documents::told, this, [this] {
        for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
            store(it.key());
    });
    qApp->installEventFilter(this);
}

Keeper::~Keeper()
{
    qApp->removeEventFilter(this);
    writer_.waitForDone();
}

bool Keeper::eventFilter(QObject* watched, QEvent* event)
{
    // A modal dialog is coming up, which may stay up for long (or hang, as a print system may).
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal())
            keepNow();
    }
    return false;
}

void Keeper::follow()
{
    for (TMDIChild* window : documents_.windows()) {
        if (kept_.contains(window))
            continue;
        kept_.insert(window, Kept{.number = nextNumber_++});
        connect(window, &TMDIChild::edited, this, [this, window] { typed(window); });
        connect(window, &TMDIChild::remembered, this, [this, window] { store(window); });
        connect(window, &TMDIChild::closed, this, &Keeper::closed);
        // Torn down without closing (the program is ending some other way): its file stays for
        // the next start.
        connect(window, &QObject::destroyed, this, [this, window] { kept_.remove(window); });
    }
}

void Keeper::typed(TMDIChild* window)
{
    const auto it = kept_.find(window);
    if (it == kept_.end())
        return;
    it->typedAt = QDateTime::currentMSecsSinceEpoch();
    it->pending = true;
    if (!waiting_.isValid())
        waiting_.start();
    pause_.start(int(std::clamp<qint64>(kMostWaitMs - waiting_.elapsed(), 0, kPauseMs)));
}

void Keeper::flush()
{
    pause_.stop();
    waiting_.invalidate();
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->pending)
            store(it.key());
    }
}

void Keeper::keepNow()
{
    pause_.stop();
    waiting_.invalidate();
    for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
        store(it.key());
}

void Keeper::store(TMDIChild* window)
{
    const auto it = kept_.find(window);
    if (it == kept_.end() || !folder_.usable())
        return;
    it->pending = false;
    const int number = it->number;
    if (!window->unsaved()) {
        if (it->onDisk) {
            it->onDisk.reset();
            run([this, number] { folder_.remove(number); });
        }
        return;
    }
    Record record = recordOf(window, it->typedAt);
    if (it->onDisk == record)
        return;
    it->onDisk = record;
    run([this, number, record = std::move(record)] { folder_.write(number, record); });
}

void Keeper::closed(TMDIChild* window)
{
    const auto it = kept_.find(window);
    if (it == kept_.end())
        return;
    if (it->onDisk && folder_.usable()) {
        const int number = it->number;
        run([this, number] { folder_.remove(number); });
    }
    kept_.erase(it);
}

TMDIChild* Keeper::reopen(const LeftOver& leftOver)
{
    const Record& r = leftOver.record;
    const QString caption = r.fields.name.isEmpty() ? QStringLiteral("Untitled") +
                                                          QString::number(documents_.count() + 1)
                                                    : r.fields.name;
    TMDIChild* window = documents_.NewRecipeWindow(caption);
    if (!window)
        return nullptr;
    window->setFields(r.fields);
    window->Tag = r.bound ? 1 : 0;
    window->Label6 = r.path;
    // Its file as the window it was typed in knew it: Save asks only if the file changed since.
    if (r.bound && r.known)
        documents_.rememberStamp(window, *r.known);
    // Its saved copies stay empty, so that it counts as changed until it is saved: closing it
    // asks, and Save writes it to its file.
    follow();
    const auto it = kept_.find(window);
    if (it != kept_.end()) {
        it->typedAt = r.typedAt;
        store(window);
    }
    // After the window's own file is on disk: never a moment with neither.
    run([this, leftOver] { folder_.discard(leftOver); });
    return window;
}

void Keeper::waitForWrites()
{
    writer_.waitForDone();
}

void Keeper::run(std::function<void()> job)
{
    (void)QtConcurrent::run(&writer_, [this, job = std::move(job)] {
        try {
            job();
        } catch (const platform::IoError& e) {
            // On the writer thread: the message goes to the user interface's thread.
            QMetaObject::invokeMethod(
                this, [this, text = e.text()] { emit trouble(text); }, Qt::QueuedConnection);
        }
    });
}

} // namespace recovery
