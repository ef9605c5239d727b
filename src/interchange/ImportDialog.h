#pragma once
// The dialog "Import Recipes": files chosen (several at once) are read beside the window; every
// recipe found is listed with a check box, the file it came from and what a recipe file could
// not take over; the user chooses where they go (the program directory, a category, a new one,
// or a category per category of the file's own) and imports the ones checked, with progress and
// Cancel; a box then says how many were imported and why any were not.

#include "interchange/ImportFetch.h"
#include "interchange/ImportJob.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace platform {
class Dialogs;
}

namespace interchange {

class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    ImportDialog(platform::Dialogs& dialogs, QString programDir, QWidget* parent = nullptr);

    // Reads these files as if chosen with "Files...".
    void readFiles(const QStringList& paths);
    // The bounds of a fetch by web address.
    void setFetchLimitsForTesting(const FetchLimits& limits) { fetchLimits_ = limits; }
    // The recipes listed so far.
    const QList<FoundRecipe>& found() const { return found_; }

    // What the place list offers besides the categories.
    static QString programDirText();
    static QString newCategoryText();
    static QString ownCategoriesText();

signals:
    // A reading has ended and the list shows everything it found.
    void readingEnded();

protected:
    void reject() override;

private:
    void chooseFiles();
    void readAddress();
    void fillPlaces();
    void add(const QList<FoundRecipe>& batch);
    void readEnded();
    void importChecked();
    void written(const ImportOutcome& outcome);
    void setBusy(bool busy);
    void updateButtons();
    std::optional<ImportPlace> chosenPlace();

    platform::Dialogs& dialogs_;
    QString programDir_;
    ImportJob job_;
    ImportFetch fetch_;
    FetchLimits fetchLimits_;
    qsizetype foundBefore_ = 0; // what the list held when the reading began
    QList<FoundRecipe> found_;
    QStringList problems_;
    QStringList pendingFiles_;
    bool closeWhenDone_ = false;

    QPushButton* FilesButton = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QPushButton* ReadAddressButton = nullptr;
    QTreeWidget* RecipeList = nullptr;
    QComboBox* PlaceBox = nullptr;
    QLineEdit* NewCategoryEdit = nullptr;
    QLabel* StatusLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* CloseButton = nullptr;
};

} // namespace interchange
