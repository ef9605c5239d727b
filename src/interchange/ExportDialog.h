#pragma once
// The export dialog: the recipe files to export (added with the open dialog, several at once,
// or handed over by the recipe book), and the format. Export reads the files, asks where to
// write the file (the save dialog asks before a file is replaced), writes it whole and says how
// many recipes it holds, naming the files that could not be read. Reading and writing go on
// beside the window (ExportJob) with progress; Cancel stops them, and a cancelled export leaves
// no file.

#include "interchange/ExportFormat.h"
#include "interchange/ExportJob.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QListWidget;
class QProgressBar;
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

    // The Export button: reads the recipes, asks for the file and writes it; exportEnded
    // follows, and the dialog closes once the file is written.
    void exportChosen();

    // Closing while the export is busy cancels it; the dialog closes once it has stopped.
    void reject() override;

signals:
    // An export has ended: the file written, or not (cancelled, failed, or no file chosen).
    void exportEnded(bool written);

private:
    void chooseFiles();
    void removeChosen();
    void updateButtons();
    void setBusy(bool busy);
    void read(const LoadedRecipes& loaded, bool cancelled);
    void written(const ExportOutcome& outcome);
    void end(bool written);

    platform::Dialogs& dialogs_;
    std::function<PdfLook()> look_;
    QString programDir_;
    QListWidget* list_ = nullptr;
    QComboBox* format_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    ExportJob job_;
    ExportFormat chosen_ = ExportFormat::MealMaster; // the format of the export under way
    QStringList problems_;                           // the files it could not read
    bool closeWhenDone_ = false;
};

// Opens the export dialog with these recipe files listed (none: the user adds them), modally.
// File > Export Recipes... calls it with none, the recipe book with its selection.
void exportRecipes(const QStringList& paths, platform::Dialogs& dialogs,
                   std::function<PdfLook()> look, const QString& programDir,
                   QWidget* parent = nullptr);

} // namespace interchange
