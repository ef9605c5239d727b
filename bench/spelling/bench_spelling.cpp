// Spelling checked in a recipe window whose directions are 1 MB, put in as a load puts them,
// while keys are typed into it: the longest any keystroke waits for the event loop, against the
// same with spelling off (no dictionary), in the same run. The keys come from a thread of their
// own at a typist's pace, so that they arrive whenever they arrive, in the middle of a slice of
// checking as anywhere else. Needs the machine's en_US dictionary (hunspell-en-us).

#include "../support/BenchDialogs.h"
#include "../support/Peak.h"
#include "app/Main.h"
#include "platform/DesktopEntry.h"
#include "platform/Memo.h"
#include "platform/ProgramDir.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"
#include "spelling/MemoSpelling.h"
#include "spelling/Speller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kMemoBytes = 1 << 20;
constexpr int kLeastKeys = 300;
constexpr auto kKeyInterval = std::chrono::milliseconds(7);

// Recipe text with a misspelled word in about one line of three.
QString directions()
{
    const QStringList lines = {
        "Bring the water to the boil and add a pinch of salt.",
        "Stir the sauce slowly and keep tastng as it simmers away.",
        "Chop the onions finely and fry them in butter until golden.",
        "Whisk the eggs with the sugar untill pale and thick.",
        "Fold in the flour gently, then pour into the tin.",
        "Bake for forty minutes, or until a skewer comes out clean.",
        "Season with pepper, garnish with parsely and serve warm.",
    };
    QString out;
    for (int i = 0; out.size() < kMemoBytes; ++i)
        out += lines[i % lines.size()] + QStringLiteral("\r\n");
    return out;
}

// Counts the keys the memo has taken in and how long each waited since it was sent: until its
// release arrives, which comes after the press is handled.
class KeyWatch : public QObject
{
public:
    std::atomic<Clock::rep> sentAt{0};
    Clock::duration longest{};
    std::atomic<int> received{0};

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease) {
            const auto waited = Clock::now() - Clock::time_point(Clock::duration(sentAt.load()));
            longest = std::max(longest, waited);
            ++received;
        }
        return false;
    }
};

struct Result
{
    double longestWait = 0; // seconds
    double checked = 0;     // seconds from the load until every line was checked
    bool underlinedAtEnd = false;
};

Result typeWhileChecking(TMainForm& window, const QString& text)
{
    window.item("FileNewItem")->trigger();
    TMDIChild* w = window.activeRecipe();
    platform::Memo* memo = w->Memo2;
    memo->setFocus();
    KeyWatch watch;
    memo->installEventFilter(&watch);

    QElapsedTimer clock;
    clock.start();
    w->setFields({.name = QStringLiteral("Big soup"), .directions = text});
    const auto* spelling = memo->document()->findChild<spelling::MemoSpelling*>();
    // The keyboard the typist's keys come from is made here, on the thread it belongs to.
    QInputDevice::primaryKeyboard();
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    // The typist: one key at a time, the next only once the last has been taken in.
    std::thread typist([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(kKeyInterval);
            watch.sentAt.store(Clock::now().time_since_epoch().count());
            QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyPress, Qt::Key_X,
                                                            Qt::NoModifier, QStringLiteral("x")));
            QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X,
                                                            Qt::NoModifier, QStringLiteral("x")));
            const int n = ++sent;
            while (!done.load() && watch.received < n)
                std::this_thread::yield();
        }
    });
    Result r;
    bool checking = true;
    while (checking || watch.received < kLeastKeys) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (checking && !(spelling && spelling->pending())) {
            checking = false;
            r.checked = clock.nsecsElapsed() / 1e9;
        }
    }
    done = true;
    typist.join();
    QCoreApplication::processEvents();
    r.longestWait = std::chrono::duration<double>(watch.longest).count();
    // The last lines were checked too: one of them shows a misspelled word.
    r.underlinedAtEnd = false;
    QTextBlock b = memo->document()->lastBlock();
    for (int i = 0; i < 10 && b.isValid(); ++i, b = b.previous())
        r.underlinedAtEnd = r.underlinedAtEnd || !b.layout()->formats().isEmpty();
    memo->removeEventFilter(&watch);
    w->rememberFields();
    w->chngd = 0;
    w->close();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    platform::setProgramDirForTesting(dir.path());
    platform::setApplicationsDirForTesting(dir.path() + "/apps");
    BenchDialogs dialogs;
    TMainForm window(dialogs);
    window.show();
    spelling::Speller& speller = window.documents().speller();
    if (!speller.languages().contains(QStringLiteral("en_US"))) {
        std::fprintf(stderr, "bench_spelling: no en_US dictionary in /usr/share/hunspell\n");
        return 1;
    }
    const QString text = directions();

    // Spelling on, as the program runs, then off: no dictionary.
    const Result on = typeWhileChecking(window, text);
    const long peak = peakKiB();
    speller.setFolders({dir.path() + "/none"});
    const Result off = typeWhileChecking(window, text);
    if (!on.underlinedAtEnd || off.underlinedAtEnd) {
        std::fprintf(stderr, "bench_spelling: the memo's last lines were not checked as asked\n");
        return 1;
    }
    std::printf("BENCH spelling: longest keystroke wait, 1 MB memo checked|%.4f|%.4f|-\n",
                on.longestWait, off.longestWait);
    std::printf("BENCH spelling: 1 MB memo loaded, every line checked|%.3f|%.3f|%ld\n", on.checked,
                off.checked, peak);
    std::fflush(stdout);
    return dialogs.boxes == 0 ? 0 : 1;
}
