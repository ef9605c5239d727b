#pragma once
// "Recover Unsaved Recipes": the recipes that a program which is gone left unsaved, each with its
// name, its file and when it was last typed. Recover opens the chosen ones in recipe windows
// marked changed, bound to their files as they were (Save writes them there; nothing is written
// to a recipe file before that); Discard throws their recovery files away, once the user has
// said yes; Later leaves them for the next start. The window closes when none is left.

#include "recovery/Folder.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTreeWidget;

namespace platform {
class Dialogs;
}

namespace recovery {

class Keeper;

class RecoverWindow : public QDialog
{
    Q_OBJECT
public:
    // Once closed, the left-over files not recovered nor discarded stay for the next start, and
    // another start may offer them.
    RecoverWindow(Keeper& keeper, QList<LeftOver> leftOvers, platform::Dialogs& dialogs,
                  QWidget* parent);

    // How the list shows when a recipe was last typed: in local time, to the minute.
    static QString typedText(qint64 msSinceEpoch);

private:
    void recover();
    void discard();
    // The rows chosen, first to last.
    QList<int> chosen() const;
    void drop(const QList<int>& rows);

    Keeper& keeper_;
    QList<LeftOver> leftOvers_; // one per row
    platform::Dialogs& dialogs_;
    QTreeWidget* list_;
    QPushButton* recover_;
    QPushButton* discard_;
};

} // namespace recovery
