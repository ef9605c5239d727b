#pragma once
// The program's start once its application object exists: the process-wide settings (the
// application title, the desktop entry, the dialog font, the icon, the hints, the help, what a
// screen reader is told the windows are), then the main window with the dialogs it asks through.
// main() and the start-up benchmark both start this way, so the benchmark times the program's
// own start.

#include "app/Main.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <memory>

namespace app {

class StartUp
{
public:
    explicit StartUp(QApplication& application);

    TMainForm& mainWindow() { return *main_; }

    // Shows the main window maximised and gives it the keyboard focus.
    void show();

private:
    platform::QtDialogs dialogs_;
    std::unique_ptr<TMainForm> main_;
};

} // namespace app
