#include "app/Main.h"
#include "app/CommandLine.h"
#include "app/ToolbarIcons.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/QtDialogs.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

QStringList arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

int write(std::FILE* to, const QString& text, int status)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Read before the application object, which needs a display: --help, --version and a
    // refusal end without one.
    const app::CommandLine line = app::parseCommandLine(arguments(argc, argv), QDir::currentPath());
    switch (line.action) {
    case app::CommandLine::Action::Help:
        return write(stdout, app::usageText(), 0);
    case app::CommandLine::Action::Version:
        return write(stdout, app::versionText(), 0);
    case app::CommandLine::Action::Refuse:
        return write(stderr, line.refusal, 2);
    case app::CommandLine::Action::Run:
        break;
    }

    // A program of this user's already runs: it takes the files, and this start ends.
    const QString socket = platform::instanceSocketPath();
    std::unique_ptr<platform::InstanceLock> lock;
    if (!socket.isEmpty()) {
        lock = std::make_unique<platform::InstanceLock>(socket);
        if (platform::handOver(socket, app::handedOver(line)))
            return 0;
    }

    QApplication app(argc, argv);
    platform::InstanceServer instance;
    instance.listen(socket);
    lock.reset();

    QCoreApplication::setApplicationName(TMainForm::title());
    // The desktop entry the window belongs to, for the desktop's task list and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(MARJOLET_APP_ID));
    // The forms are laid out for the classic 8-point dialog font.
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QApplication::setWindowIcon(app::programIcon());
    platform::hints::install(app);
    platform::help::install(app);

    platform::QtDialogs dialogs;
    TMainForm main(dialogs);
    main.showMaximized();
    // Asked for, not left to a window manager: with none, the window would never take the focus,
    // and shortcuts would reach nothing until a click, while typing still went into a field.
    main.activateWindow();
    QObject::connect(&instance, &platform::InstanceServer::filesHandedOver, &main,
                     [&main](const QStringList& handed) {
                         QStringList files;
                         QStringList imports;
                         app::splitHandedOver(handed, files, imports);
                         main.bringToFront();
                         main.openFiles(files);
                         if (!imports.isEmpty())
                             main.importFiles(imports);
                     });
    // Opened once the window shows, so their boxes come over it.
    if (!line.files.isEmpty())
        QTimer::singleShot(0, &main, [&main, files = line.files] { main.openFiles(files); });
    if (!line.imports.isEmpty())
        QTimer::singleShot(0, &main, [&main, files = line.imports] { main.importFiles(files); });
    return app.exec();
}
