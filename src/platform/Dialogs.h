#pragma once
// Every message box, input box and file, print or printer dialog of the program goes through
// this interface: the Qt implementation (QtDialogs) for the program, a scripted one for tests.

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

namespace platform {

enum class BoxKind { Error, Information, Confirm };
// Enter answers a YesNo box Yes and a YesNoDefaultNo box No: the latter is for a question whose
// Yes throws away what cannot be had back.
enum class Buttons { Ok, YesNo, YesNoDefaultNo, AbortRetry };
enum class Answer { Ok, Yes, No, Abort, Retry };

// The caption of a box of that kind: "Error", "Information" or "Confirm".
QString boxCaption(BoxKind kind);

struct FileDialogSpec
{
    QString title;
    // Pairs of description and pattern, separated by vertical bars:
    // "Text Files (*.txt)|*.txt|All files (*.*)|*.*".
    QString filter;
    QString defaultSuffix; // added to a typed name that has none
    QString directory;     // where the dialog starts
    QString fileName;      // proposed name (save dialog)
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A modal message box. Closing an Abort/Retry box answers Abort; a Yes/No box cannot be
    // closed or escaped, only answered.
    virtual Answer message(BoxKind kind, const QString& text, Buttons buttons,
                           int helpContext = 0) = 0;

    // The input box: caption, prompt above a one-line edit of at most 255 characters that starts
    // with `initial` selected. The edit takes only what a recipe field can hold. Empty when
    // cancelled or closed.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& initial) = 0;

    // The open and save dialogs: the chosen file's full path, or empty when cancelled.
    // Choosing a file makes its folder the process's current directory.
    std::optional<QString> openFile(const FileDialogSpec& options);
    std::optional<QString> saveFile(const FileDialogSpec& options);
    // The open dialog choosing one file or several: their full paths, none when cancelled.
    // Choosing makes their folder the process's current directory.
    QStringList openFiles(const FileDialogSpec& options);

    // The input box with a tick box under its edit: the text and whether the box is ticked, or
    // empty when cancelled. An implementation without such a box answers as if cancelled.
    struct TickedInput
    {
        QString text;
        bool ticked = false;
    };
    virtual std::optional<TickedInput> inputWithTick(const QString& caption, const QString& prompt,
                                                     const QString& initial, const QString& tick,
                                                     bool ticked)
    {
        return std::nullopt;
    }
    // A list to choose one of `items` from, starting at `current`: the index chosen, or empty
    // when cancelled. An implementation without such a list answers as if cancelled.
    virtual std::optional<int> choose(const QString& caption, const QString& prompt,
                                      const QStringList& items, int current)
    {
        return std::nullopt;
    }

    // A folder chooser starting at `start`: the folder's full path, or empty when cancelled. An
    // implementation without one answers as if cancelled.
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& start)
    {
        return std::nullopt;
    }

    // The print dialog on `printer`: the copy count chosen, or empty when cancelled.
    virtual std::optional<int> print(QPrinter& printer) = 0;
    // The printer setup dialog on `printer`; its outcome is not reported.
    virtual void printerSetup(QPrinter& printer) = 0;

    // The application's standard error box, for a failure carrying the system's text.
    void systemError(const QString& text) { message(BoxKind::Error, text, Buttons::Ok); }

    // Convenience for the many boxes with a single OK button.
    void error(const QString& text, int helpContext = 0)
    {
        message(BoxKind::Error, text, Buttons::Ok, helpContext);
    }
    void information(const QString& text) { message(BoxKind::Information, text, Buttons::Ok); }

    // How many boxes and dialogs have been shown so far. A window that must know whether one of
    // the program's boxes was over it compares the count before and after a call.
    int boxesShown() const { return boxesShown_; }

protected:
    // Each implementation calls this once for every box or dialog it shows.
    void countBox() { ++boxesShown_; }

    virtual std::optional<QString> chooseOpenFile(const FileDialogSpec& options) = 0;
    virtual std::optional<QString> chooseSaveFile(const FileDialogSpec& options) = 0;
    // One file unless an implementation offers more.
    virtual QStringList chooseOpenFiles(const FileDialogSpec& options)
    {
        const auto one = chooseOpenFile(options);
        return one ? QStringList{*one} : QStringList{};
    }

private:
    int boxesShown_ = 0;
};

} // namespace platform
