// The recipe windows and the keys: fields, edit and search commands, arranging and listing windows.

#include "MainTests.h"

class TestMainWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void tabMovesThroughTheFiveFieldsInOrder()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
        QList<QWidget*> seen;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, QList<QWidget*>({w->Edit2, w->Memo1, w->Memo2, w->Edit3}));
        QVERIFY(w->Memo1->text().isEmpty()); // Tab moved on rather than typing a tab
    }

    void shortWindowsScrollTheirFields()
    {
        MainFixture m;
        m.form->resize(900, 500);
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        auto* scroll = w->findChild<QScrollArea*>("ScrollBox");
        QVERIFY(scroll);
        QVERIFY(!scroll->verticalScrollBar()->isVisible()); // the natural size holds it all
        m.trigger("FileNewItem");
        m.trigger("FileNewItem");
        m.trigger("WindowTileItem"); // three windows in 500 pixels
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(scroll->widget()->height(), 350);
        m.trigger("WindowCascadeItem");
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    void ctrlAIsSaveAsEvenInATextField()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QTest::keyClicks(w->Edit2, "Tea");
        m.dialogs.answerSave(std::nullopt);
        QTest::keyClick(w->Edit2, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 1);
        QCOMPARE(m.dialogs.shown[0].kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(w->Edit2->selectedText(), QString());
        m.dialogs.answerSave(std::nullopt);
        QTest::keyClick(w->Memo1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 2);
    }

    void keysOfDisabledOrHiddenCommandsWithoutAWindow()
    {
        MainFixture m;
        m.show();
        QApplication::clipboard()->setText("clip");
        for (auto key : {Qt::Key_S, Qt::Key_P, Qt::Key_C, Qt::Key_V, Qt::Key_F, Qt::Key_R,
                         Qt::Key_Z, Qt::Key_X})
            QTest::keyClick(m.form.get(), key, Qt::ControlModifier);
        QTest::keyClick(m.form.get(), Qt::Key_F3);
        QVERIFY(m.dialogs.shown.isEmpty());
        QCOMPARE(m.windows(), 0);
    }

    void searchKeysWorkWhileTheEditMenuIsHidden()
    {
        MainFixture m;
        m.show();
        m.newRecipe({.ingredients = "banana"});
        m.form->item("Edit")->setVisible(false); // as when the menu is hidden
        m.dialogs.answerInput(QStringLiteral("ana"));
        QTest::keyClick(m.form.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 1);
        QCOMPARE(m.active()->Memo1->selectionStart(), 1);
        m.dialogs.answer(platform::Answer::Ok);
        QTest::keyClick(m.form.get(), Qt::Key_F3);
        QCOMPARE(m.dialogs.messages(), QStringList({"Information: No more matches were found"}));
    }

    void replaceLeavesTheSavedCopiesAlone()
    {
        MainFixture m;
        writeBytes(m.dir.file("tea.txt"), kTea);
        TMDIChild* w = m.open(m.dir.file("tea.txt"));
        m.dialogs.clear();
        m.dialogs.answerInput(QStringLiteral("mint"));
        m.dialogs.answerInput(QStringLiteral("sage"));
        m.dialogs.answer(platform::Answer::No);
        m.trigger("Replace1");
        QCOMPARE(w->Memo1->text(), QStringLiteral("Water\r\nsage"));
        QCOMPARE(w->Memo11, QStringLiteral("Water\r\nMint"));
        QCOMPARE(w->chngd, 0);
        m.dialogs.answer(platform::Answer::No);
        m.trigger("FileCloseItem");
        QCOMPARE(m.dialogs.messages().last(), kAskSave);
    }

    void editCommandsActOnTheFocusedField()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        w->Edit2->setFocus();
        QTest::keyClicks(w->Edit2, "Scones");
        w->Edit2->selectAll();
        m.button("SpeedButton6")->click(); // Cut
        QCOMPARE(w->Edit2->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Scones"));
        m.trigger("Paste1");
        QCOMPARE(w->Edit2->text(), QStringLiteral("Scones"));
        m.trigger("Undo1");
        QCOMPARE(w->Edit2->text(), QString());
    }

    void windowCommands()
    {
        QStringList minimized;
        MainFixture m;
        m.form->resize(1000, 800);
        m.show();
        for (int i = 0; i < 3; ++i)
            m.trigger("FileNewItem");
        m.trigger("WindowTileItem");
        const QRect area = m.form->mdiArea()->viewport()->rect();
        QList<QRect> rects;
        for (TMDIChild* w : m.form->documents().byActivation())
            rects << w->frame()->geometry();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rects[i].x(), 0);
            QCOMPARE(rects[i].width(), area.width());
            if (i > 0)
                QCOMPARE(rects[i].top(), rects[i - 1].bottom() + 1);
        }
        QCOMPARE(rects[0].top(), 0); // the active window on top

        for (TMDIChild* w : m.form->documents().windows()) {
            QMdiSubWindow* f = w->frame();
            connect(f, &QMdiSubWindow::windowStateChanged, this,
                    [&minimized, w](Qt::WindowStates before, Qt::WindowStates now) {
                        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
                            minimized << w->caption();
                    });
        }
        TMDIChild* activeBefore = m.active();
        m.trigger("WindowMinimizeItem");
        QCOMPARE(minimized.size(), 3);
        QCOMPARE(minimized.last(), activeBefore->caption());
        for (TMDIChild* w : m.form->documents().windows())
            QVERIFY(w->frame()->isMinimized());
        m.trigger("WindowArrangeItem");
        for (TMDIChild* w : m.form->documents().windows())
            QCOMPARE(w->frame()->geometry().bottom(), area.bottom());
    }

    void windowMenuListsTheRecipeWindows()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        m.newRecipe({.name = "Tea & Cake"});
        m.active()->setCaption("Tea & Cake");
        QMenu* menu = m.form->item("Window1")->menu();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QStringList listed;
        QString checked;
        for (QAction* a : menu->actions()) {
            if (a->text().startsWith('&') && a->isCheckable()) {
                listed << a->text();
                if (a->isChecked())
                    checked = a->text();
            }
        }
        QCOMPARE(listed, QStringList({"&1 Untitled1", "&2 Tea && Cake"}));
        QCOMPARE(checked, QStringLiteral("&2 Tea && Cake"));
    }
};

QTEST_MAIN(TestMainWindows)
#include "test_windows.moc"
