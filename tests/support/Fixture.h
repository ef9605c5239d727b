#pragma once
// A main window in a program directory of its own, with scripted dialogs.

#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "app/Main.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"

#include <QMdiSubWindow>
#include <QToolButton>
#include <QtTest>
#include <memory>

struct MainFixture
{
    TestProgramDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;

    // `before` prepares the program directory before the main window reads it.
    explicit MainFixture(const std::function<void(TestProgramDir&)>& before = {})
    {
        platform::hints::setEnabled(true);
        platform::hints::setTiming(500, 2500);
        if (before)
            before(dir);
        form = std::make_unique<TMainForm>(dialogs);
    }

    ~MainFixture()
    {
        if (form) {
            // Close what is left without asking.
            for (TMDIChild* w : form->documents().windows()) {
                w->rememberFields();
                w->chngd = 0;
            }
            form->close();
        }
        // Every box the program showed was expected, and every answer was used. A test that
        // failed already says why; these would only add noise to it.
        if (!QTest::currentTestFailed()) {
            QVERIFY2(dialogs.unexpected.isEmpty(),
                     qPrintable("unexpected: " + dialogs.unexpected.join(QLatin1String(" / "))));
            QVERIFY2(dialogs.pending() == 0,
                     qPrintable(QStringLiteral("%1 answers left unused").arg(dialogs.pending())));
        }
    }

    void show()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void trigger(const char* name)
    {
        QAction* a = form->item(QLatin1String(name));
        QVERIFY2(a, name);
        a->trigger();
    }

    QToolButton* button(const char* name) const
    {
        return form->SpeedPanel->findChild<QToolButton*>(QLatin1String(name));
    }

    int windows() const { return form->documents().count(); }
    TMDIChild* active() const { return form->activeRecipe(); }

    TMDIChild* newRecipe(const recipe::RecipeFields& fields)
    {
        trigger("FileNewItem");
        TMDIChild* w = active();
        w->setFields(fields);
        return w;
    }

    // `boxes` answers the boxes that come after the open dialog, in order.
    TMDIChild* open(const QString& path, const QList<platform::Answer>& boxes = {})
    {
        dialogs.answerOpen(path);
        for (platform::Answer a : boxes)
            dialogs.answer(a);
        const int before = windows();
        trigger("FileOpenItem");
        return windows() > before ? active() : nullptr;
    }

    // The five fields in file order.
    QStringList fields(TMDIChild* w) const
    {
        const recipe::RecipeFields f = w->fields();
        return {f.date, f.name, f.ingredients, f.directions, f.from};
    }

    QStringList copies(TMDIChild* w) const
    {
        return {w->Edit11, w->Edit22, w->Memo11, w->Memo22, w->Edit33};
    }
};
