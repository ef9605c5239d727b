#pragma once
// The category manager: a modal dialog listing the program directory's subdirectories (the
// categories) with the number of entries each holds, where the user creates, renames and
// deletes them. The main window creates it once and shows it with exec().

#include "category/CategoryOrder.h"
#include "ui_newcate.h"

#include <QDialog>
#include <QIcon>

class QKeyEvent;
class QTreeWidgetItem;

namespace platform {
class Dialogs;
}

namespace category {
class NameDelegate;
}

class Tcategory : public QDialog, private Ui::Tcategory
{
    Q_OBJECT
public:
    Tcategory(platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~Tcategory() override;

    // The form's handlers, each reached from the controls named in its name.
    void FormCreate();
    void FormShow();
    void FillCategoryList();
    void NewCategory1Click();
    void DeleteCategory1Click();
    void Close1Click();
    // End of an accepted in-place edit of `Item`'s name; `S` is the typed text. On failure `S`
    // becomes the row's current name again.
    void ListView1Edited(QTreeWidgetItem* Item, QString& S);
    void ListView1KeyUp(QKeyEvent* Key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deleteSelected(bool tellWhenNothingSelected);
    void placeInOrder(QTreeWidgetItem* item);
    QByteArray pathOf(const QByteArray& fileName) const;

    platform::Dialogs& dialogs_;
    category::NameDelegate* delegate_;
    category::CategoryOrder order_;
    QIcon ImageList1; // picture 0, small and large
};
