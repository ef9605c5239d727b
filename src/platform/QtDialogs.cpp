#include "platform/QtDialogs.h"

#include "platform/Help.h"
#include "platform/InputBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {
namespace {

// Qt's print dialog keeps its print range group ("Print all", "Pages from ... to ...", "Pages",
// odd or even pages) whatever its options say, and a range past the last page prints nothing.
// A recipe always prints whole: the group is hidden each time the dialog shows.
class WholePrintDialog : public QPrintDialog
{
public:
    using QPrintDialog::QPrintDialog;
    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (visible)
            if (auto* range = findChild<QGroupBox*>(QStringLiteral("gbPrintRange")))
                range->hide();
    }
};

// The window a box or dialog is shown over, and that is active again once it closes: the modal
// one showing, else the active window; none while the activation after an earlier box is still
// on its way (as between Replace's boxes, or Rename's name and the box that refuses it).
QWidget* shownOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QWidget* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

// A message box that a question can be put in: a Yes/No question has no third answer, so
// neither Escape nor the frame's close button may end it (Qt's box would answer No to both and
// throw away whatever the question was about); it stays until Yes or No is pressed.
class MessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    bool mustAnswer = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (mustAnswer && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (mustAnswer) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

QStringList runFileDialog(QWidget* owner, const FileDialogSpec& options,
                          QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(owner, options.title, options.directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setNameFilters(qtNameFilters(options.filter));
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QString> firstOf(const QStringList& files)
{
    if (files.isEmpty())
        return std::nullopt;
    return files.constFirst();
}

} // namespace

QWidget* QtDialogs::owner()
{
    // Between two boxes no window is active for a moment: the second goes over the window the
    // first went over (the recipe book, say), else over the main window.
    QWidget* o = shownOwner();
    if (!o)
        o = lastOwner_ && lastOwner_->isVisible() ? lastOwner_.data() : mainWindow();
    lastOwner_ = o;
    return o;
}

QStringList qtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0)
            description = description.left(open).trimmed();
        out << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out;
}

Answer QtDialogs::message(BoxKind kind, const QString& text, Buttons buttons, int helpContext)
{
    countBox();
    MessageBox box(owner());
    box.setWindowTitle(boxCaption(kind));
    // A message can carry outside text (a mail server's reply, a file name): never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(kind == BoxKind::Error         ? QMessageBox::Critical
                : kind == BoxKind::Information ? QMessageBox::Information
                                               : QMessageBox::Question);
    box.setProperty("helpContext", helpContext);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        box.mustAnswer = true;
        break;
    case Buttons::AbortRetry:
        box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry);
        box.setDefaultButton(QMessageBox::Abort);
        box.setEscapeButton(QMessageBox::Abort);
        break;
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        break;
    }
    switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        return Answer::No;
    case Buttons::AbortRetry:
        return Answer::Abort;
    case Buttons::Ok:
        break;
    }
    return Answer::Ok;
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt,
                                        const QString& initial)
{
    countBox();
    InputBox box(owner(), caption, prompt, initial);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.value();
}

std::optional<Dialogs::TickedInput> QtDialogs::inputWithTick(const QString& caption,
                                                             const QString& prompt,
                                                             const QString& initial,
                                                             const QString& tick, bool ticked)
{
    countBox();
    InputBox box(owner(), caption, prompt, initial);
    box.addTick(tick, ticked);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return TickedInput{box.value(), box.ticked()};
}

std::optional<int> QtDialogs::choose(const QString& caption, const QString& prompt,
                                     const QStringList& items, int current)
{
    countBox();
    QInputDialog box(owner());
    box.setObjectName(QStringLiteral("ChooseBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setOptions(QInputDialog::UseListViewForComboBoxItems);
    box.setComboBoxItems(items);
    box.setComboBoxEditable(false);
    // The list the prompt stands over: a screen reader names it by the prompt.
    for (QListView* list : box.findChildren<QListView*>())
        list->setAccessibleName(prompt);
    if (current >= 0 && current < items.size())
        box.setTextValue(items[current]);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    const int chosen = int(items.indexOf(box.textValue()));
    return chosen < 0 ? std::nullopt : std::optional<int>(chosen);
}

std::optional<QString> QtDialogs::chooseFolder(const QString& title, const QString& start)
{
    countBox();
    QFileDialog dialog(owner(), title, start);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<int> QtDialogs::print(QPrinter& printer)
{
    // The dialog would list no printer and offer Print, which could only fail.
    if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty()) {
        error(noDefaultPrinterText);
        return std::nullopt;
    }
    countBox();
    printer.setPrintRange(QPrinter::AllPages);
    WholePrintDialog dialog(&printer, owner());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // A Help button, showing how to print, in front of the dialog.
    if (auto* buttons =
            dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        buttons->addButton(QDialogButtonBox::Help);
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [&dialog] {
            help::showTopic(help::fileOf(&dialog), QString::fromLatin1(help::kPrintingTopic));
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return printer.copyCount();
}

void QtDialogs::printerSetup(QPrinter& printer)
{
    countBox();
    QPageSetupDialog dialog(&printer, owner());
    dialog.exec();
}

std::optional<QString> QtDialogs::chooseOpenFile(const FileDialogSpec& options)
{
    countBox();
    return firstOf(
        runFileDialog(owner(), options, QFileDialog::AcceptOpen, QFileDialog::ExistingFile));
}

QStringList QtDialogs::chooseOpenFiles(const FileDialogSpec& options)
{
    countBox();
    return runFileDialog(owner(), options, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

std::optional<QString> QtDialogs::chooseSaveFile(const FileDialogSpec& options)
{
    countBox();
    return firstOf(runFileDialog(owner(), options, QFileDialog::AcceptSave, QFileDialog::AnyFile));
}

} // namespace platform
