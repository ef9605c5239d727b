#pragma once
// The recipe window: five fields, their saved copies, and the flags that the document commands
// keep. Closing it compares every field with its saved copy and asks whether to save.

#include "recipe/RecipeFields.h"
#include "ui_Childwin.h"

#include <QString>
#include <QWidget>

class QMdiSubWindow;

namespace recipe {
class Documents;
}
namespace spelling {
class WindowSpelling;
}

class TMDIChild : public QWidget, private Ui::TMDIChild
{
    Q_OBJECT
public:
    explicit TMDIChild(recipe::Documents& documents);

    // The five visible fields, read and written by every command that works on a recipe.
    using Ui::TMDIChild::Edit1; // date
    using Ui::TMDIChild::Edit2; // recipe name
    using Ui::TMDIChild::Edit3; // recipe from
    using Ui::TMDIChild::Memo1; // ingredients
    using Ui::TMDIChild::Memo2; // directions

    // The five visible fields as one value, and set from one.
    recipe::RecipeFields fields() const;
    void setFields(const recipe::RecipeFields& fields);
    // Copies the five visible fields into their saved copies.
    void rememberFields();

    // The saved copies: the values last loaded from or written to the file.
    QString Edit11, Edit22, Edit33, Memo11, Memo22;
    // The changed flag: set to 1 by a close that finds a difference, never set back.
    int chngd = 0;
    // The full path of the window's recipe file.
    QString Label6;
    // The has-a-file flag.
    int Tag = 0;
    // Whether the window holds what its file does not: a field differs from its saved copy, or
    // the window counts as changed (a close found a difference, its file is gone or no longer a
    // recipe). Closing asks exactly then, a change on disk is not shown over it, and the
    // recovery keeps it.
    bool unsaved() const;

    // The window's caption, shown by its frame in the main window.
    void setCaption(const QString& caption);
    QString caption() const { return windowTitle(); }

    // The size at which every field fits without a scroll bar.
    QSize sizeHint() const override;

    // The frame that holds this window in the main window's work area.
    QMdiSubWindow* frame() const;

signals:
    // The window has accepted its close and is going away.
    void closed(TMDIChild* window);
    // A field's text changed: typed, pasted, replaced, or put there by a command or a load.
    void edited();
    // The saved copies were set from the fields: the recipe was loaded or saved.
    void remembered();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose(QCloseEvent* event);
    recipe::Documents& documents_;
    // Underlines unknown words in the five fields and offers their corrections.
    spelling::WindowSpelling* spelling_ = nullptr;
};
