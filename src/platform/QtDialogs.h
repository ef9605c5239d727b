#pragma once
// The program's Dialogs: Qt's message boxes, our input box, Qt's file, print and page setup
// dialogs, each modal over the program's active window.

#include "platform/Dialogs.h"

#include <QStringList>

namespace platform {

class QtDialogs : public Dialogs
{
public:
    Answer message(BoxKind kind, const QString& text, Buttons buttons,
                   int helpContext = 0) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    std::optional<int> print(QPrinter& printer) override;
    void printerSetup(QPrinter& printer) override;

protected:
    std::optional<QString> chooseOpenFile(const FileDialogSpec& options) override;
    std::optional<QString> chooseSaveFile(const FileDialogSpec& options) override;
};

// The name filters of a file dialog for a filter of description|pattern pairs. "*.*" means every
// file, as it does on the system the format comes from, so it becomes "*".
QStringList qtNameFilters(const QString& filter);

} // namespace platform
