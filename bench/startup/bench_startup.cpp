// Start-up to the main window's first paint, against a bare Qt program that shows an empty
// QMainWindow. Each is started afresh as a child process, several times in turn; the child
// reports the monotonic time of its first paint and the parent takes the median.

#include "app/Main.h"
#include "platform/DesktopEntry.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/ProgramDir.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Reports the first paint of `window` on stdout and ends the process.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget* window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == window_) {
            std::printf("%.9f\n", now());
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    QWidget* window_;
};

int child(int argc, char** argv, bool ours, const char* programDir)
{
    QApplication app(argc, argv);
    if (!ours) {
        QMainWindow bare;
        FirstPaint watch(&bare);
        bare.installEventFilter(&watch);
        bare.showMaximized();
        return app.exec();
    }
    // A program directory that has been run from before, as on any day but the first.
    platform::setProgramDirForTesting(QString::fromLocal8Bit(programDir));
    platform::setApplicationsDirForTesting(QString::fromLocal8Bit(programDir) + "/../apps");
    // As the program's entry does.
    QCoreApplication::setApplicationName(TMainForm::title());
    platform::hints::install(app);
    platform::help::install(app);
    platform::QtDialogs dialogs;
    TMainForm main(dialogs);
    FirstPaint watch(&main);
    main.installEventFilter(&watch);
    main.showMaximized();
    return app.exec();
}

struct Run
{
    double seconds;
    long peakKiB;
};

Run spawn(const char* self, const char* mode, const char* programDir)
{
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(self, self, mode, programDir, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[64] = {};
    ssize_t got = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (got <= 0) {
        std::fprintf(stderr, "%s did not paint\n", mode);
        std::exit(1);
    }
    return {std::atof(buffer) - start, usage.ru_maxrss};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2)
        return child(argc, argv, std::string(argv[1]) == "ours", argv[2]);
    QTemporaryDir root;
    const QByteArray programDir = QFile::encodeName(root.path() + "/Marjolet");
    QDir().mkpath(root.path() + "/Marjolet");
    QDir().mkpath(root.path() + "/apps");
    spawn(argv[0], "ours", programDir.constData()); // the first run writes mjl.ini
    std::vector<double> ours, bare;
    long peak = 0, barePeak = 0;
    for (int i = 0; i < 9; ++i) {
        const Run o = spawn(argv[0], "ours", programDir.constData());
        const Run b = spawn(argv[0], "bare", programDir.constData());
        ours.push_back(o.seconds);
        bare.push_back(b.seconds);
        peak = std::max(peak, o.peakKiB);
        barePeak = std::max(barePeak, b.peakKiB);
    }
    std::printf("BENCH start-up to first paint|%.4f|%.4f|%ld\n", median(ours), median(bare), peak);
    std::fprintf(stderr, "bare program's peak: %ld KiB\n", barePeak);
    return 0;
}
