// The recipe windows and the keys: fields, edit and search commands, arranging and listing windows.

#include "MainTests.h"

// Drives real recipe windows with menu commands and key presses. Tests that depend on the focus or
// on whether something is visible call show() first, as Qt gives neither to a window that is
// hidden.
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
        for (int i = 0; i < 5; ++i) {
            // The key goes to whatever has the focus at that moment, and the widget that gets it
            // next is noted. Five presses go once round, ending on Edit1 where they began.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        // From the last field back to the first: no stop between them that shows nothing.
        QCOMPARE(seen, QList<QWidget*>({w->Edit2, w->Memo1, w->Memo2, w->Edit3, w->Edit1}));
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
        // A third of less than 500 pixels is at most about 166 for each window, far below the 350
        // the form needs.
        m.trigger("WindowTileItem"); // three windows in 500 pixels
        // The new sizes may reach the scroll area only after further events, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        // The form keeps its full height inside the small window: the fields are scrolled, not
        // squeezed.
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
        // No file name, as when the user cancels the dialog. Only the fact that the dialog came up
        // matters here.
        m.dialogs.answerSave(std::nullopt);
        QTest::keyClick(w->Edit2, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 1);
        QCOMPARE(m.dialogs.shown[0].kind, ScriptedDialogs::Kind::Save);
        // Text fields normally take Ctrl+A as Select All. With "Tea" in the field, an empty
        // selection shows that the key went to the command instead.
        QCOMPARE(w->Edit2->selectedText(), QString());
        m.dialogs.answerSave(std::nullopt);
        QTest::keyClick(w->Memo1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.dialogs.shown.size(), 2);
    }

    void keysOfDisabledOrHiddenCommandsWithoutAWindow()
    {
        MainFixture m;
        m.show();
        // With text on the clipboard, Ctrl+V has something to paste, so it does not stay quiet
        // merely for want of text.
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
        // In "banana" the first "ana" starts at 1. The one at 3 overlaps it and is not counted, so
        // F3 below finds no more matches.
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
        // Answers in the order they are asked for: the text to find, the text to put in its place,
        // then No to the question that follows. "mint" finds "Mint", so capitals make no
        // difference.
        m.dialogs.answerInput(QStringLiteral("mint"));
        m.dialogs.answerInput(QStringLiteral("sage"));
        m.dialogs.answer(platform::Answer::No);
        m.trigger("Replace1");
        QCOMPARE(w->Memo1->text(), QStringLiteral("Water\r\nsage"));
        // Memo11 keeps the text as it was loaded; only the field on screen has changed.
        QCOMPARE(w->Memo11, QStringLiteral("Water\r\nMint"));
        QCOMPARE(w->chngd, 0);
        m.dialogs.answer(platform::Answer::No);
        m.trigger("FileCloseItem");
        // Closing asks whether to save although chngd was still 0 just before.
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
        // Clicking the button from code leaves the focus in Edit2, which is how the command knows
        // its field. The text goes from "Scones" to empty, back again with Paste, and to empty
        // once more with Undo, which takes back the paste alone.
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
        // Declared before the fixture so that it outlives the windows, whose signals add to it.
        QStringList minimized;
        MainFixture m;
        m.form->resize(1000, 800);
        m.show();
        for (int i = 0; i < 3; ++i)
            m.trigger("FileNewItem");
        m.trigger("WindowTileItem");
        const QRect area = m.form->mdiArea()->viewport()->rect();
        QList<QRect> rects;
        // Runs from the most recently used window to the least, so the first rectangle is the
        // active window's.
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
                        // The signal comes for other changes of state too; only the step into
                        // minimised is noted, once for each window.
                        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
                            minimized << w->caption();
                    });
        }
        // Noted beforehand, since minimising can change which window is active. That window has to
        // be the last to go.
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

    // As on any desktop, closing a window hands the work back to the window used just before it,
    // the one behind it, not to whichever was made next.
    void closingTheActiveWindowActivatesTheOneUsedBeforeIt()
    {
        MainFixture m;
        m.form->resize(1000, 800);
        m.show();
        for (int i = 0; i < 3; ++i)
            m.trigger("FileNewItem");
        const QList<TMDIChild*> made = m.form->documents().windows();
        // Activates the windows in the order they were made, then the first again. From the latest
        // used back, the order is now first, third, second, which differs from the order they were
        // made in.
        for (TMDIChild* w : made)
            m.form->mdiArea()->setActiveSubWindow(w->frame());
        m.form->mdiArea()->setActiveSubWindow(made[0]->frame());
        // Cascade lays them out in the same order: the least recently used at the top left, the
        // active one last, lowest and in front, so every title stays in sight.
        m.trigger("WindowCascadeItem");
        QList<int> tops;
        for (TMDIChild* w : m.form->documents().byActivation())
            tops.prepend(w->frame()->y());
        QVERIFY2(
            tops[0] < tops[1] && tops[1] < tops[2],
            qPrintable(QStringLiteral("tops %1 %2 %3").arg(tops[0]).arg(tops[1]).arg(tops[2])));
        QCOMPARE(m.form->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(),
                 made[0]->frame());
        m.trigger("FileCloseItem");
        // The third window was in use just before the first one, so it comes next, and the second
        // only after that.
        QCOMPARE(m.active()->caption(), QStringLiteral("Untitled3"));
        QCOMPARE(m.form->mdiArea()->activeSubWindow(), made[2]->frame());
        m.trigger("FileCloseItem");
        QCOMPARE(m.active()->caption(), QStringLiteral("Untitled2"));
    }

    void maximiseFillsTheAreaAndRestoreGivesBackThePlace()
    {
        MainFixture m;
        m.form->resize(1000, 800);
        m.show();
        for (int i = 0; i < 3; ++i)
            m.trigger("FileNewItem");
        QMdiSubWindow* frame = m.active()->frame();
        QWidget* viewport = m.form->mdiArea()->viewport();
        // The place before maximising, which showNormal() must give back exactly.
        const QRect normal = frame->geometry();

        frame->showMaximized(); // what its maximise button does
        QCOMPARE(frame->geometry(), viewport->rect());
        QCOMPARE(m.form->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), frame);
        // The form keeps its fixed layout, at the top left of the frame's inside.
        QWidget* form = m.active()->findChild<QScrollArea*>("ScrollBox")->widget();
        QCOMPARE(form->mapTo(frame, QPoint(0, 0)), frame->contentsRect().topLeft());
        // The field sits at the same spot within the form however large the frame is.
        QCOMPARE(m.active()->Edit1->mapTo(form, QPoint(0, 0)), QPoint(48, 8));

        frame->showNormal();
        QCOMPARE(frame->geometry(), normal);
    }

    void whileOneIsMaximisedNewWindowsOpenMaximisedAndRestoreToTheirOwnSize()
    {
        MainFixture m;
        m.form->resize(1000, 800);
        m.show();
        m.trigger("FileNewItem");
        m.active()->frame()->showMaximized();
        m.trigger("FileNewItem");
        QMdiSubWindow* frame = m.active()->frame();
        const QRect area = m.form->mdiArea()->viewport()->rect();
        QVERIFY(frame->isMaximized());
        QCOMPARE(frame->geometry(), area);
        frame->showNormal();
        // This window has opened maximised and never had a normal size to go back to, so it takes
        // its natural one, and the whole of it must lie within the area.
        QCOMPARE(frame->size(), frame->sizeHint());
        QVERIFY(area.contains(frame->geometry()));
    }

    void newWindowsCascadeAndWrapBeforeLeavingTheArea()
    {
        MainFixture m;
        m.form->resize(700, 560);
        m.show();
        const QRect area = m.form->mdiArea()->viewport()->rect();
        QList<QRect> placed;
        for (int i = 0; i < 8; ++i) {
            m.trigger("FileNewItem");
            placed << m.active()->frame()->geometry();
        }
        QCOMPARE(placed[0].topLeft(), QPoint(0, 0));
        // The step is measured from the first two windows and not written down, so the test holds
        // for any frame style. It must be as wide as it is high.
        const QPoint step = placed[1].topLeft() - placed[0].topLeft();
        QVERIFY(step.x() > 0);
        QCOMPARE(step.y(), step.x());
        bool wrapped = false;
        for (int i = 1; i < placed.size(); ++i) {
            QVERIFY2(area.contains(placed[i]), qPrintable(QString::number(i)));
            // Where the next window should go: one step on from the last. If its whole frame would
            // still fit, it must be there; otherwise the cascade begins again at the top left
            // corner.
            const QRect next = placed[i - 1].translated(step);
            if (area.contains(next)) {
                QCOMPARE(placed[i], next);
            } else {
                QCOMPARE(placed[i].topLeft(), QPoint(0, 0));
                wrapped = true;
            }
        }
        QVERIFY(wrapped); // the area holds fewer than eight steps
    }

    void ctrlZUndoesTheLastEditInEveryField_data()
    {
        QTest::addColumn<QString>("field");
        for (const char* f : {"Edit1", "Edit2", "Memo1", "Memo2", "Edit3"})
            QTest::newRow(f) << f;
    }

    void ctrlZUndoesTheLastEditInEveryField()
    {
        QFETCH(QString, field);
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        auto* widget = m.active()->findChild<QWidget*>(field);
        widget->setFocus();
        QTest::keyClicks(widget, "Tea");
        // All five fields joined give just "Tea", whichever of them was typed in, so the others
        // are known to be empty.
        QCOMPARE(m.fields(m.active()).join(QString()), QStringLiteral("Tea"));
        // Ctrl+Z as the keyboard sends it, with its control character as the key's text.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_Z, QStringLiteral("\x1a"),
                            Qt::ControlModifier);
        // One Ctrl+Z removes all three letters as a single edit, and the control character sent
        // with the key does not end up in the text.
        QCOMPARE(m.fields(m.active()), QStringList({"", "", "", "", ""}));
    }

    void onlyTheFocusedFieldShowsItsSelection()
    {
        MainFixture m;
        m.show();
        TMDIChild* w = m.newRecipe({.ingredients = "banana", .directions = "ananas"});
        // The pixels a selection is painted with, in either colour group.
        auto selectionPixels = [](QWidget* memo) {
            const QImage image = memo->grab().toImage();
            const QPalette p = QApplication::palette(memo);
            // A field without the focus may paint its selection in the inactive colour, so both
            // are counted; looking for the active one alone could miss it.
            const QList<QRgb> colours{p.color(QPalette::Active, QPalette::Highlight).rgb(),
                                      p.color(QPalette::Inactive, QPalette::Highlight).rgb()};
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += colours.contains(image.pixel(x, y));
            return n;
        };
        m.dialogs.answerInput(QStringLiteral("ana"));
        m.trigger("Find1");
        // "banana" has no second match after the one at 1, so the search moves on to "ananas",
        // where "ana" starts at 0.
        m.trigger("SearchAgain1"); // on to the directions
        QCOMPARE(w->Memo2->selectionStart(), 0);
        QCOMPARE(w->Memo1->selectionLength(), 3); // kept for the commands, not shown
        w->Memo2->setFocus();
        QVERIFY(selectionPixels(w->Memo2) > 0);
        QCOMPARE(selectionPixels(w->Memo1), 0);
        // Edit2 takes the focus, so now the selection in Memo2 must disappear as well.
        w->Edit2->setFocus();
        QCOMPARE(selectionPixels(w->Memo2), 0);
    }

    void windowMenuListsTheRecipeWindows()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        m.newRecipe({.name = "Tea & Cake"});
        m.active()->setCaption("Tea & Cake");
        QMenu* menu = m.form->item("Window1")->menu();
        // The list is checked without opening the menu on screen: sending the signal by hand makes
        // the menu bring its window entries up to date.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QStringList listed;
        QString checked;
        for (QAction* a : menu->actions()) {
            // Window entries are told from the menu's commands by starting with "&" and being
            // checkable.
            if (a->text().startsWith('&') && a->isCheckable()) {
                listed << a->text();
                if (a->isChecked())
                    checked = a->text();
            }
        }
        // A single "&" in a menu text marks a key and is not shown, so the one in the caption is
        // doubled, while the one before the number makes that digit the key.
        QCOMPARE(listed, QStringList({"&1 Untitled1", "&2 Tea && Cake"}));
        // The tick belongs to the active window, here the one made last.
        QCOMPARE(checked, QStringLiteral("&2 Tea && Cake"));
    }
};

QTEST_MAIN(TestMainWindows)
#include "test_windows.moc"
