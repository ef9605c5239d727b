// Listing a program directory of 10,000 categories of 10 entries each: the category manager's
// FillCategoryList (with the list shown, its relayout included) against a bare readdir loop that
// does the same counting.

#include "../support/BenchDialogs.h"
#include "../support/Peak.h"
#include "category/newcate.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The BENCH label in main spells out 10,000 and the final check compares with the text "10", so
// change both along with these constants.
constexpr int kCategories = 10000;
constexpr int kEntries = 10;
constexpr int kRounds = 3;

// Stops at the first call that fails. The root must hold none of these names beforehand, because
// mkdir and O_EXCL both refuse an existing one.
bool populate(const QByteArray& root)
{
    char name[64];
    for (int c = 0; c < kCategories; ++c) {
        // Five digits cover 0 to 9999, so 42 becomes "Category 00042" and the names sort as text
        // in numeric order.
        std::snprintf(name, sizeof name, "%s/Category %05d", root.constData(), c);
        if (::mkdir(name, 0755) != 0)
            return false;
        const int dirFd = ::open(name, O_RDONLY | O_DIRECTORY);
        if (dirFd < 0)
            return false;
        for (int e = 0; e < kEntries; ++e) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "Recipe %d.txt", e);
            const int fd = ::openat(dirFd, entry, O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                return false;
            ::close(fd);
        }
        ::close(dirFd);
    }
    return true;
}

// The baseline: every subdirectory, and the entries of each, counted with readdir.
long long readdirCount(const QByteArray& root, int& categories)
{
    long long total = 0;
    // Reset before anything can fail. A root that cannot be opened gives 0 categories and -1,
    // which main's check rejects.
    categories = 0;
    DIR* top = ::opendir(root.constData());
    if (!top)
        return -1;
    while (const dirent* d = ::readdir(top)) {
        // readdir also reports the directory itself and its parent, which would otherwise be
        // opened and counted as categories.
        if (d->d_type != DT_DIR || !std::strcmp(d->d_name, ".") || !std::strcmp(d->d_name, ".."))
            continue;
        const QByteArray path = root + '/' + d->d_name;
        DIR* sub = ::opendir(path.constData());
        if (!sub)
            continue;
        // Counted only once it has opened, so an unreadable category leaves the count short and
        // main notices.
        ++categories;
        while (const dirent* e = ::readdir(sub)) {
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                ++total;
        }
        ::closedir(sub);
    }
    ::closedir(top);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor loads the platform plugin. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    if (!dir.isValid() || !populate(root)) {
        std::fprintf(stderr, "bench_category: cannot build the program directory\n");
        return 1;
    }
    platform::setProgramDirForTesting(dir.path());

    BenchDialogs dialogs;
    Tcategory form(dialogs);
    form.show();
    // Handles the first show's layout and paint here, so that round one is not charged for them.
    QCoreApplication::processEvents();
    auto* list = form.findChild<QTreeWidget*>(QStringLiteral("ListView1"));

    // A start in seconds that a real round will not reach; 250,000,000 ns becomes 0.25 and
    // replaces it.
    double ours = 1e9;
    double base = 1e9;
    QElapsedTimer clock;
    for (int round = 0; round < kRounds; ++round) {
        clock.start();
        form.FillCategoryList();
        QCoreApplication::processEvents(); // the relayout and repaint it causes
        ours = std::min(ours, clock.nsecsElapsed() / 1e9);

        int categories = 0;
        clock.start();
        const long long total = readdirCount(root, categories);
        base = std::min(base, clock.nsecsElapsed() / 1e9);
        // Expects 10,000 categories and 100,000 entries every round, so a baseline that skipped
        // work is never reported.
        if (categories != kCategories || total != (long long)kCategories * kEntries) {
            std::fprintf(stderr, "bench_category: baseline counted %d categories, %lld entries\n",
                         categories, total);
            return 1;
        }
    }

    // The row count is tested first, so item 0 exists by the time its second column, the entry
    // count, is read.
    if (list->topLevelItemCount() != kCategories || dialogs.boxes != 0 ||
        list->topLevelItem(0)->text(1) != QLatin1String("10")) {
        std::fprintf(stderr, "bench_category: the list does not show %d categories of %d\n",
                     kCategories, kEntries);
        return 1;
    }
    // The readdir loop allocates next to nothing: the peak is the listing's.
    std::printf("BENCH list 10,000 categories|%.4f|%.4f|%ld\n", ours, base, peakKiB());
    return 0;
}
