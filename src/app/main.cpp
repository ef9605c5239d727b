#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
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

    app::StartUp start(app);
    TMainForm& main = start.mainWindow();
    start.show();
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
    // Offered once the window shows, over it, and before the files of the command line open.
    QTimer::singleShot(0, &main, [&main] { main.offerRecovery(); });
    // Opened once the window shows, so their boxes come over it.
    if (!line.files.isEmpty())
        QTimer::singleShot(0, &main, [&main, files = line.files] { main.openFiles(files); });
    if (!line.imports.isEmpty())
        QTimer::singleShot(0, &main, [&main, files = line.imports] { main.importFiles(files); });
    return app.exec();
}
