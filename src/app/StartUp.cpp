#include "app/StartUp.h"

#include "app/ProgramIcon.h"
#include "platform/AccessibleRoles.h"
#include "platform/ContextMenuKey.h"
#include "platform/FocusReturn.h"
#include "platform/Help.h"
#include "platform/Hints.h"

#include <QFont>

namespace app {

StartUp::StartUp(QApplication& application)
{
    QCoreApplication::setApplicationName(TMainForm::title());
    // The desktop entry the windows belong to, for the desktop's task list and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(MARJOLET_APP_ID));
    // The forms are laid out for the classic 8-point dialog font.
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QApplication::setWindowIcon(programIcon());
    platform::hints::install(application);
    platform::help::install(application);
    platform::installFocusReturn(application);
    platform::installContextMenuKey(application);
    platform::installAccessibleRoles();
    main_ = std::make_unique<TMainForm>(dialogs_);
}

void StartUp::show()
{
    main_->showMaximized();
    // Asked for, not left to a window manager: with none, the window would never take the focus,
    // and shortcuts would reach nothing until a click, while typing still went into a field.
    main_->activateWindow();
}

} // namespace app
