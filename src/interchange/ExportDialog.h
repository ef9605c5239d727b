#pragma once
// The export dialog: the recipe files to export (added with the open dialog, several at once,
// or handed over by the recipe book), and the format. Export asks where to write the file
// (the save dialog asks before a file is replaced), writes it whole and says how many recipes it
// holds, naming the files that could not be read.

#include "interchange/ExportFormat.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;

namespace platform {
class Dialogs;
}

namespace interchange {

inline const QString exportTitle = QStringLiteral("Export Recipes");

class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    // `look` gives the PDF's look at the moment of export; `programDir` is where categories are.
    ExportDialog(platform::Dialogs& dialogs, std::function<PdfLook()> look, QString programDir,
                 QWidget* parent = nullptr);

    // The files listed, in order; adding a file already listed does nothing.
    QStringList recipes() const;
    void addRecipes(const QStringList& paths);
    void setFormat(ExportFormat format);
    ExportFormat format() const;

    // The Export button: asks for the file, writes it; true (and the dialog closed) once written.
    bool exportChosen();

private:
    void chooseFiles();
    void removeChosen();
    void updateButtons();

    platform::Dialogs& dialogs_;
    std::function<PdfLook()> look_;
    QString programDir_;
    QListWidget* list_ = nullptr;
    QComboBox* format_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* export_ = nullptr;
};

// Opens the export dialog with these recipe files listed (none: the user adds them), modally.
// File > Export Recipes... calls it with none, the recipe book with its selection.
void exportRecipes(const QStringList& paths, platform::Dialogs& dialogs,
                   std::function<PdfLook()> look, const QString& programDir,
                   QWidget* parent = nullptr);

} // namespace interchange
