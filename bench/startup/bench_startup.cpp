// Start-up to the main window's first paint, against two plain Qt programs: one that shows an
// empty QMainWindow, which draws no text, and one that shows a QMainWindow with a menu bar and a
// pop-up menu of the same items, twelve toolbar actions and a status bar, and nothing behind
// them, which loads and draws fonts as ours must. Each is started afresh as a child process,
// several times in turn; the child reports the monotonic time of its first paint and the parent
// takes the median.

#include "app/StartUp.h"
#include "platform/DesktopEntry.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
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

struct Menu
{
    const char* caption;
    std::vector<std::pair<const char*, const char*>> items; // caption, shortcut; "-" separates
};

// The menus of the main window, as a user sees them.
const std::vector<Menu>& menus()
{
    static const std::vector<Menu> all = {
        {"&File",
         {{"&New", "Ctrl+N"},
          {"&New Category...", ""},
          {"&Open...", "Ctrl+O"},
          {"&Close", ""},
          {"&Save", "Ctrl+S"},
          {"Save &As...", "Ctrl+A"},
          {"-", ""},
          {"&Print...", "Ctrl+P"},
          {"P&rinter Setup...", ""},
          {"-", ""},
          {"Op&tions...", ""},
          {"-", ""},
          {"E&xit", ""}}},
        {"&Edit",
         {{"&Undo", "Ctrl+Z"},
          {"-", ""},
          {"C&ut", "Ctrl+X"},
          {"&Copy", "Ctrl+C"},
          {"&Paste", "Ctrl+V"},
          {"-", ""},
          {"&Find...", "Ctrl+F"},
          {"&Replace...", "Ctrl+R"},
          {"&Search Again", "F3"}}},
        {"&Internet", {{"&E-mail this recipe to a friend...", ""}}},
        {"&Window",
         {{"&Cascade", ""}, {"&Tile", ""}, {"&Minimize All", ""}, {"&Arrange Icons", ""}}},
        {"&Help", {{"&Contents...", ""}, {"&Help on Help...", ""}, {"-", ""}, {"&About...", ""}}},
    };
    return all;
}

void fill(QMenu* menu, const Menu& m)
{
    for (const auto& [caption, shortcut] : m.items) {
        if (QLatin1String(caption) == QLatin1String("-"))
            menu->addSeparator();
        else
            menu->addAction(QLatin1String(caption))
                ->setShortcut(QKeySequence(QLatin1String(shortcut)));
    }
}

// The plain window with the same menus, toolbar and status bar as ours, and no logic.
void buildPlain(QMainWindow& window, QMenu& popup)
{
    for (const Menu& m : menus()) {
        fill(window.menuBar()->addMenu(QLatin1String(m.caption)), m);
        fill(popup.addMenu(QLatin1String(m.caption)), m);
    }
    popup.addSeparator();
    for (const char* toggle : {"Toolbar", "Hints", "Status Bar"})
        popup.addAction(QLatin1String(toggle))->setCheckable(true);
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    for (const char* tip : {"New", "Open...", "Save", "Print...", "Printer Setup...", "Options...",
                            "Undo", "Cut", "Copy", "Paste", "About...", "Exit"})
        toolbar->addAction(QLatin1String(tip));
    window.setStatusBar(new QStatusBar(&window));
    window.setContextMenuPolicy(Qt::NoContextMenu);
}

int child(int argc, char** argv, const std::string& mode, const char* programDir)
{
    QApplication app(argc, argv);
    if (mode != "ours") {
        QMainWindow window;
        QMenu popup(&window);
        if (mode == "plain")
            buildPlain(window, popup);
        FirstPaint watch(&window);
        window.installEventFilter(&watch);
        window.showMaximized();
        return app.exec();
    }
    // A program directory that has been run from before, as on any day but the first.
    platform::setProgramDirForTesting(QString::fromLocal8Bit(programDir));
    platform::setApplicationsDirForTesting(QString::fromLocal8Bit(programDir) + "/../apps");
    app::StartUp start(app);
    FirstPaint watch(&start.mainWindow());
    start.mainWindow().installEventFilter(&watch);
    start.show();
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
        return child(argc, argv, argv[1], argv[2]);
    QTemporaryDir root;
    const QByteArray programDir = QFile::encodeName(root.path() + "/Marjolet");
    QDir().mkpath(root.path() + "/Marjolet");
    QDir().mkpath(root.path() + "/apps");
    spawn(argv[0], "ours", programDir.constData()); // the first run writes mjl.ini
    std::vector<double> ours, bare, plain;
    long peak = 0, barePeak = 0, plainPeak = 0;
    for (int i = 0; i < 9; ++i) {
        const Run o = spawn(argv[0], "ours", programDir.constData());
        const Run b = spawn(argv[0], "bare", programDir.constData());
        const Run p = spawn(argv[0], "plain", programDir.constData());
        ours.push_back(o.seconds);
        bare.push_back(b.seconds);
        plain.push_back(p.seconds);
        peak = std::max(peak, o.peakKiB);
        barePeak = std::max(barePeak, b.peakKiB);
        plainPeak = std::max(plainPeak, p.peakKiB);
    }
    std::printf("BENCH start-up to first paint|%.4f|%.4f|%ld\n", median(ours), median(bare), peak);
    std::printf("BENCH start-up against menus, toolbar, status bar|%.4f|%.4f|%ld\n", median(ours),
                median(plain), peak);
    std::fprintf(stderr, "bare program's peak: %ld KiB; plain window's: %ld KiB\n", barePeak,
                 plainPeak);
    return 0;
}
