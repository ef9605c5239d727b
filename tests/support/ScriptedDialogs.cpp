/*
 * Plays the user for the program's dialogs: a test first queues answers, then each dialog override
 * records what was asked in `shown` and fetches its answer through take(). The queue is strictly
 * first in, first out across all kinds, so answers must be queued in the order the boxes will
 * appear. A step's optional text or number carries the answer, and an empty optional stands for a
 * cancelled dialog. A box that does not match the head of the queue goes into `unexpected` and
 * gets a cancel-like answer, so the program under test keeps running.
 */
#include "ScriptedDialogs.h"

namespace {

const char* kindName(ScriptedDialogs::Kind k)
{
    switch (k) {
    case ScriptedDialogs::Kind::Message:
        return "message";
    case ScriptedDialogs::Kind::Input:
        return "input";
    case ScriptedDialogs::Kind::Open:
        return "open";
    case ScriptedDialogs::Kind::Save:
        return "save";
    case ScriptedDialogs::Kind::Print:
        return "print";
    case ScriptedDialogs::Kind::PrinterSetup:
        return "printer setup";
    case ScriptedDialogs::Kind::TickedInput:
        return "input with a tick box";
    case ScriptedDialogs::Kind::Choice:
        return "choice";
    case ScriptedDialogs::Kind::Folder:
        return "folder";
    }
    // Reached only by a value outside the enumerators, since each of them returns from the switch.
    return "?";
}

} // namespace

void ScriptedDialogs::answer(platform::Answer a, std::function<void()> during)
{
    // The braces fill Step in declaration order: kind, answer, text, copies, during. The members
    // after those keep their defaults, so reordering Step would break these calls.
    queue_.append({Kind::Message, a, {}, {}, std::move(during)});
}

void ScriptedDialogs::answerInput(std::optional<QString> value, std::function<void()> during)
{
    queue_.append({Kind::Input, {}, std::move(value), {}, std::move(during)});
}

void ScriptedDialogs::answerInputWithTick(std::optional<QString> value, bool ticked,
                                          std::function<void()> during)
{
    // `ticked` comes after `during` in Step, so it is set by name once the leading members are
    // filled.
    Step step{Kind::TickedInput, {}, std::move(value), {}, std::move(during)};
    step.ticked = ticked;
    queue_.append(std::move(step));
}

void ScriptedDialogs::answerChoice(std::optional<int> index, std::function<void()> during)
{
    // `text` serves only as a flag that something was chosen; the index travels in `copies`. Index
    // 2 gives a present text and copies 2, so choose() returns 2; no index leaves both empty, and
    // choose() returns nothing.
    queue_.append({Kind::Choice,
                   {},
                   index ? std::optional<QString>(QString()) : std::nullopt,
                   index,
                   std::move(during)});
}

void ScriptedDialogs::answerFolder(std::optional<QString> path, std::function<void()> during)
{
    queue_.append({Kind::Folder, {}, std::move(path), {}, std::move(during)});
}

void ScriptedDialogs::answerOpen(std::optional<QString> path, std::function<void()> during)
{
    queue_.append({Kind::Open, {}, std::move(path), {}, std::move(during)});
}

void ScriptedDialogs::answerOpenFiles(QStringList paths, std::function<void()> during)
{
    // `text` stays empty here, which is how chooseOpenFiles() knows to use `files` instead. An
    // empty list therefore reads as cancelled.
    Step step{Kind::Open, {}, {}, {}, std::move(during)};
    step.files = std::move(paths);
    queue_.append(std::move(step));
}

void ScriptedDialogs::answerSave(std::optional<QString> path, std::function<void()> during)
{
    queue_.append({Kind::Save, {}, std::move(path), {}, std::move(during)});
}

void ScriptedDialogs::answerPrint(std::optional<int> copies, std::function<void()> during)
{
    queue_.append({Kind::Print, {}, {}, copies, std::move(during)});
}

void ScriptedDialogs::answerPrinterSetup(std::function<void()> during)
{
    queue_.append({Kind::PrinterSetup, {}, {}, {}, std::move(during)});
}

// Hands out the head of the queue if its kind fits. On a mismatch nothing is removed: with Open
// then Message queued, a message box that comes first is noted as unexpected, and both steps stay
// for later, so pending() still counts them.
std::optional<ScriptedDialogs::Step> ScriptedDialogs::take(Kind kind, const QString& what)
{
    if (queue_.isEmpty() || queue_.first().kind != kind) {
        unexpected << QStringLiteral("%1: %2").arg(QLatin1String(kindName(kind)), what);
        return std::nullopt;
    }
    // The step leaves the queue before `during` runs, so a callback that causes another box meets
    // the next answer, not this one again, and may itself queue more.
    Step step = queue_.takeFirst();
    if (step.during)
        step.during();
    return step;
}

platform::Answer ScriptedDialogs::message(platform::BoxKind kind, const QString& text,
                                          platform::Buttons buttons, int helpContext)
{
    countBox();
    // Recorded before take(), so that `during` already finds this box as the last entry of
    // `shown`. The other overrides keep the same order.
    shown.append({Kind::Message, kind, buttons, helpContext, text, platform::boxCaption(kind)});
    const auto step = take(Kind::Message, text);
    // With no matching step the most reluctant button on offer is pressed: No for both yes/no
    // sets, Abort for abort/retry, and Ok for any other set.
    if (!step)
        return buttons == platform::Buttons::YesNo || buttons == platform::Buttons::YesNoDefaultNo
                   ? platform::Answer::No
               : buttons == platform::Buttons::AbortRetry ? platform::Answer::Abort
                                                          : platform::Answer::Ok;
    return step->answer;
}

std::optional<QString> ScriptedDialogs::input(const QString& caption, const QString& prompt,
                                              const QString& initial)
{
    Shown s{Kind::Input};
    s.caption = caption;
    s.text = prompt;
    s.initial = initial;
    countBox();
    shown.append(s);
    const auto step = take(Kind::Input, prompt);
    // Nothing is returned both for an unexpected box and for a scripted cancel; only `unexpected`
    // tells them apart.
    return step ? step->text : std::nullopt;
}

std::optional<platform::Dialogs::TickedInput>
ScriptedDialogs::inputWithTick(const QString& caption, const QString& prompt,
                               const QString& initial, const QString& tick, bool ticked)
{
    Shown s{Kind::TickedInput};
    s.caption = caption;
    s.text = prompt;
    s.initial = initial;
    s.tick = tick;
    s.ticked = ticked;
    countBox();
    shown.append(s);
    const auto step = take(Kind::TickedInput, prompt);
    if (!step || !step->text)
        return std::nullopt;
    // The tick returned is the scripted one. The box's initial tick is only recorded, so a test
    // must state the final state even when the user would leave it alone.
    return TickedInput{*step->text, step->ticked};
}

std::optional<int> ScriptedDialogs::choose(const QString& caption, const QString& prompt,
                                           const QStringList& items, int current)
{
    Shown s{Kind::Choice};
    s.caption = caption;
    s.text = prompt;
    s.items = items;
    s.current = current;
    countBox();
    shown.append(s);
    const auto step = take(Kind::Choice, prompt);
    // Tests `text` for presence, the flag set by answerChoice(). The index is not checked against
    // `items`.
    return step && step->text ? step->copies : std::nullopt;
}

std::optional<QString> ScriptedDialogs::chooseFolder(const QString& title, const QString& start)
{
    Shown s{Kind::Folder};
    s.caption = title;
    // The start folder is kept in the file dialog's field, as Shown has none of its own for it.
    s.file.directory = start;
    countBox();
    shown.append(s);
    const auto step = take(Kind::Folder, title);
    return step ? step->text : std::nullopt;
}

std::optional<int> ScriptedDialogs::print(QPrinter&)
{
    countBox();
    shown.append({Kind::Print});
    const auto step = take(Kind::Print, QString());
    // The printer is left untouched; only the scripted number of copies goes back, or nothing for
    // a cancel.
    return step ? step->copies : std::nullopt;
}

void ScriptedDialogs::printerSetup(QPrinter&)
{
    countBox();
    shown.append({Kind::PrinterSetup});
    // There is no result to return, but the step must still be taken: it keeps the queue in order
    // and runs `during`.
    take(Kind::PrinterSetup, QString());
}

std::optional<QString> ScriptedDialogs::chooseOpenFile(const platform::FileDialogSpec& options)
{
    Shown s{Kind::Open};
    s.caption = options.title;
    s.file = options;
    countBox();
    shown.append(s);
    const auto step = take(Kind::Open, options.title);
    return step ? step->text : std::nullopt;
}

QStringList ScriptedDialogs::chooseOpenFiles(const platform::FileDialogSpec& options)
{
    Shown s{Kind::Open};
    s.caption = options.title;
    s.file = options;
    countBox();
    shown.append(s);
    const auto step = take(Kind::Open, options.title);
    if (!step)
        return {};
    // Either kind of open answer works here: answerOpen() with one path gives a list of one, and
    // answerOpenFiles() gives its whole list. A cancelled answerOpen() has neither and yields an
    // empty list.
    return step->text ? QStringList{*step->text} : step->files;
}

std::optional<QString> ScriptedDialogs::chooseSaveFile(const platform::FileDialogSpec& options)
{
    Shown s{Kind::Save};
    s.caption = options.title;
    s.file = options;
    countBox();
    shown.append(s);
    const auto step = take(Kind::Save, options.title);
    return step ? step->text : std::nullopt;
}

// Filters the record down to message boxes in the order shown, so a test can compare the whole
// sequence at once; inputs and file dialogs are left out.
QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown& s : shown) {
        if (s.kind == Kind::Message)
            out << s.caption + QStringLiteral(": ") + s.text;
    }
    return out;
}

// Drops unused answers along with the records, so pending() is 0 afterwards and earlier surprises
// no longer count.
void ScriptedDialogs::clear()
{
    shown.clear();
    unexpected.clear();
    queue_.clear();
}
