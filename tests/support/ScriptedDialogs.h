#pragma once
// Dialogs for tests: each box or dialog the program shows is recorded and answered from a queue
// that the test fills in order. A box that the queue does not expect is recorded as unexpected
// and answered as if cancelled; fixtures check that none was.

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class ScriptedDialogs : public platform::Dialogs
{
public:
    enum class Kind {
        Message,
        Input,
        Open,
        Save,
        Print,
        PrinterSetup,
        TickedInput,
        Choice,
        Folder
    };

    struct Shown
    {
        Kind kind;
        platform::BoxKind box = platform::BoxKind::Error;
        platform::Buttons buttons = platform::Buttons::Ok;
        int helpContext = 0;
        QString text;    // message text, or the input box's prompt
        QString caption; // message caption, input box caption, or file dialog title
        QString initial; // the input box's initial text
        QString tick;    // the tick box's text
        bool ticked = false;
        QStringList items; // the list to choose from
        int current = -1;
        platform::FileDialogSpec file;
    };

    // Queue the answer to the next box of that kind. `during` runs while the box is up.
    void answer(platform::Answer a, std::function<void()> during = {});
    void answerInput(std::optional<QString> value, std::function<void()> during = {});
    void answerInputWithTick(std::optional<QString> value, bool ticked,
                             std::function<void()> during = {});
    // The item at `index` chosen (none: cancelled).
    void answerChoice(std::optional<int> index, std::function<void()> during = {});
    void answerFolder(std::optional<QString> path, std::function<void()> during = {});
    void answerOpen(std::optional<QString> path, std::function<void()> during = {});
    // The open dialog of several files: these chosen (none: cancelled).
    void answerOpenFiles(QStringList paths, std::function<void()> during = {});
    void answerSave(std::optional<QString> path, std::function<void()> during = {});
    void answerPrint(std::optional<int> copies, std::function<void()> during = {});
    void answerPrinterSetup(std::function<void()> during = {});

    platform::Answer message(platform::BoxKind kind, const QString& text, platform::Buttons buttons,
                             int helpContext = 0) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    std::optional<TickedInput> inputWithTick(const QString& caption, const QString& prompt,
                                             const QString& initial, const QString& tick,
                                             bool ticked) override;
    std::optional<int> choose(const QString& caption, const QString& prompt,
                              const QStringList& items, int current) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& start) override;
    std::optional<int> print(QPrinter& printer) override;
    void printerSetup(QPrinter& printer) override;

    // Every box shown so far, oldest first.
    QList<Shown> shown;
    // One line per message box: "Error: text", "Information: text", "Confirm: text".
    QStringList messages() const;
    // Boxes nobody expected, and answers never used.
    QStringList unexpected;
    int pending() const { return int(queue_.size()); }
    void clear();

protected:
    std::optional<QString> chooseOpenFile(const platform::FileDialogSpec& options) override;
    std::optional<QString> chooseSaveFile(const platform::FileDialogSpec& options) override;
    QStringList chooseOpenFiles(const platform::FileDialogSpec& options) override;

private:
    struct Step
    {
        Kind kind;
        platform::Answer answer = platform::Answer::Ok;
        std::optional<QString> text;
        std::optional<int> copies; // copies, or the index chosen
        std::function<void()> during;
        bool ticked = false;
        QStringList files;
    };
    std::optional<Step> take(Kind kind, const QString& what);
    QList<Step> queue_;
};
