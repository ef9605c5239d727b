#pragma once
// The program's Dialogs: Qt's message boxes, our input box, Qt's file, print and page setup
// dialogs, each modal over the program's active window.

#include "platform/Dialogs.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace platform {

// The print dialog's warning when the print system has no printer at all.
inline const QString noDefaultPrinterText =
    QStringLiteral("There is no default printer. Please install a printer and try this operation "
                   "again.");

class QtDialogs : public Dialogs
{
public:
    Answer message(BoxKind kind, const QString& text, Buttons buttons,
                   int helpContext = 0) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    std::optional<TickedInput> inputWithTick(const QString& caption, const QString& prompt,
                                             const QString& initial, const QString& tick,
                                             bool ticked) override;
    std::optional<int> choose(const QString& caption, const QString& prompt,
                              const QStringList& items, int current) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& start) override;
    // With no printer in the print system (and none writing a file), the warning in an error box
    // instead of the dialog, and no copies.
    std::optional<int> print(QPrinter& printer) override;
    void printerSetup(QPrinter& printer) override;

protected:
    std::optional<QString> chooseOpenFile(const FileDialogSpec& options) override;
    std::optional<QString> chooseSaveFile(const FileDialogSpec& options) override;
    QStringList chooseOpenFiles(const FileDialogSpec& options) override;

private:
    // The window the next box or dialog goes over.
    QWidget* owner();

    QPointer<QWidget> lastOwner_; // the window the last one went over
};

// The name filters of a file dialog for a filter of description|pattern pairs. "*.*" means every
// file, as it does on the system the format comes from, so it becomes "*".
QStringList qtNameFilters(const QString& filter);

} // namespace platform
