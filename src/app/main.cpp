#include "app/Main.h"
#include "app/ToolbarIcons.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(TMainForm::title());
    // The forms are laid out for the classic 8-point dialog font.
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QApplication::setWindowIcon(app::programIcon());
    platform::hints::install(app);
    platform::help::install(app);

    platform::QtDialogs dialogs;
    TMainForm main(dialogs);
    main.showMaximized();
    return app.exec();
}
