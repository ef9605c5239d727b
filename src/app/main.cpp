#include "app/Main.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/QtDialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(TMainForm::title());
    platform::hints::install(app);
    platform::help::install(app);

    platform::QtDialogs dialogs;
    TMainForm main(dialogs);
    main.showMaximized();
    return app.exec();
}
