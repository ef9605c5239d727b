#pragma once
// What the book's window tests share: recipe files written as the program writes them, and the
// book's lists as the user sees them.

#include "Fixture.h"

#include "book/BookWindow.h"
#include "platform/AtomicFile.h"
#include "recipe/RecipeFile.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>

// Writes a recipe file as a save does (a new file renamed into place).
inline void saveRecipe(const QString& path, const QString& name, const QString& directions = {},
                       const QString& date = {})
{
    platform::AtomicFile file(path);
    QVERIFY(file.open());
    file.write(recipe::recipeBytes({.date = date, .name = name, .directions = directions}));
    file.commit();
}

struct BookView
{
    book::BookWindow* window;

    QLineEdit* field() const { return window->findChild<QLineEdit*>("SearchField"); }
    QTreeWidget* categories() const { return window->findChild<QTreeWidget*>("Categories"); }
    QTableView* recipes() const { return window->findChild<QTableView*>("Recipes"); }
    QProgressBar* progress() const { return window->findChild<QProgressBar*>("Progress"); }

    // "name|count" for each category row, in list order.
    QStringList categoryRows() const
    {
        QStringList out;
        for (int i = 0; i < categories()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = categories()->topLevelItem(i);
            out << row->text(0) + '|' + row->text(1);
        }
        return out;
    }

    // "name|category|date" for each recipe row, in list order.
    QStringList recipeRows() const
    {
        QStringList out;
        const QAbstractItemModel* m = recipes()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    }

    QString currentName() const
    {
        return recipes()->currentIndex().siblingAtColumn(0).data().toString();
    }

    void choose(const QString& category)
    {
        const auto found = categories()->findItems(category, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(category));
        categories()->setCurrentItem(found.first());
    }
};

// Opens the book from the main window as Ctrl+B does and waits for its loading to end; none
// when it does not show or its loading does not end.
inline BookView openBook(MainFixture& m)
{
    m.trigger("RecipeBook1");
    book::BookWindow* w = m.form->recipeBook();
    if (!w || !QTest::qWaitForWindowExposed(w))
        return {nullptr};
    if (w->loading()) {
        QSignalSpy loaded(w, &book::BookWindow::loaded);
        if (!loaded.wait(5000))
            return {nullptr};
    }
    return {w->loading() ? nullptr : w};
}
