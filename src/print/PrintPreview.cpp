#include "print/PrintPreview.h"

#include "platform/textdevice/PainterSurface.h"
#include "platform/textdevice/TextDevice.h"
#include "print/RecipePrint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace print {
namespace {

// Draws the pages the preview shows: the print-out of one copy, through the text device, on the
// printer the preview hands over (the current printer, drawing into the preview).
void paintPreview(QPrinter& printer, const recipe::RecipeFields& fields, const PrintStyle& style)
{
    platform::textdevice::PainterSurface surface(printer);
    platform::textdevice::TextDevice device(surface);
    if (!device.open())
        return;
    try {
        writeRecipe(device, fields, style);
    } catch (const platform::textdevice::DeviceError&) {
        return; // the preview shows what was drawn before
    }
    device.close();
}

// The preview's own Print button, which the dialog would answer with Qt's print dialog and a
// single job.
QAction* printButton(QPrintPreviewDialog& dialog)
{
    const QString print = QPrintPreviewDialog::tr("Print");
    for (QToolBar* bar : dialog.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == print)
                return action;
    return nullptr;
}

// Qt's preview keeps its tool buttons out of the Tab order and leaves its zoom and page fields
// without names: from the keyboard nothing could be printed or paged, and a screen reader said
// "edit text" twice. The buttons take the focus with Tab (Space presses them); the fields are
// named after what they hold.
void openToTheKeyboard(QPrintPreviewDialog& dialog)
{
    for (QToolBar* bar : dialog.findChildren<QToolBar*>()) {
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            button->setFocusPolicy(Qt::TabFocus);
        for (QComboBox* zoom : bar->findChildren<QComboBox*>())
            zoom->setAccessibleName(QPrintPreviewDialog::tr("Zoom"));
        for (QLineEdit* field : bar->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(field->parentWidget()))
                field->setAccessibleName(QPrintPreviewDialog::tr("Page"));
    }
}

} // namespace

void previewRecipe(const recipe::RecipeFields& fields, const PrintStyle& style,
                   CurrentPrinter& printer, platform::Dialogs& dialogs)
{
    {
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        QPrintPreviewDialog dialog(&printer.get(), owner);
        dialog.setWindowTitle(printPreviewTitle);
        if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
            dialog.resize(screen->availableSize() * 3 / 4);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&fields, &style](QPrinter* p) { paintPreview(*p, fields, style); });
        if (QAction* print = printButton(dialog)) {
            QObject::disconnect(print, &QAction::triggered, nullptr, nullptr);
            QObject::connect(print, &QAction::triggered, &dialog, [&] {
                bool confirmed = false;
                {
                    platform::textdevice::PainterSurface surface(printer.get());
                    confirmed = printRecipeOn(surface, fields, style, printer.get(), dialogs);
                }
                if (confirmed)
                    dialog.accept();
            });
        }
        openToTheKeyboard(dialog);
        dialog.exec();
    }
    // Only once the preview, which holds the printer, is gone: a printer whose job failed is
    // made afresh.
    printer.recover();
}

} // namespace print
