// After any dialog or box closes, the window that opened it is the active window again and has
// the keyboard focus where it was: the next shortcut reaches the program, with no window manager
// to hand the focus back.

#include "MainTests.h"

#include "book/BookWindow.h"
#include "platform/FocusReturn.h"
#include "platform/QtDialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

// Closes every modal window that shows, as a person would: its No, Cancel or OK button, else
// its close box. Records each one's title.
class Answerer : public QObject
{
public:
    QStringList titles;
    Answerer()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            titles << modal->windowTitle();
            for (const QString text : {"&No", "Cancel", "&Cancel", "OK", "&OK"}) {
                for (QPushButton* b : modal->findChildren<QPushButton*>()) {
                    if (b->isVisible() && b->text() == text) {
                        b->click();
                        return;
                    }
                }
            }
            modal->close();
        });
        timer_.start(30);
    }

private:
    QTimer timer_;
};

} // namespace

class TestMainFocus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        platform::help::install(*qApp);
        platform::installFocusReturn(*qApp);
    }

    void dialogsGiveTheFocusBack_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("titles"); // what showed, in order
        QTest::newRow("About") << "HelpAboutItem" << QStringList{"About Marjolet"};
        QTest::newRow("Options") << "Option1" << QStringList{"Options for Marjolet"};
        QTest::newRow("New Category") << "NewCategory1" << QStringList{"Create New Category"};
        QTest::newRow("Open cancelled") << "FileOpenItem" << QStringList{"Open File"};
        QTest::newRow("Save As cancelled") << "FileSaveAsItem" << QStringList{"Save File As..."};
        QTest::newRow("Find cancelled") << "Find1" << QStringList{"Find in Recipe"};
        QTest::newRow("Close, not saved") << "FileCloseItem" << QStringList{"Confirm"};
    }

    void dialogsGiveTheFocusBack()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, titles);
        TestProgramDir dir;
        platform::QtDialogs dialogs;
        TMainForm form(dialogs);
        form.resize(900, 700);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.item("FileNewItem")->trigger();
        form.item("FileNewItem")->trigger();
        TMDIChild* w = form.activeRecipe();
        w->Edit2->setText(QStringLiteral("Soup"));
        w->Memo1->setFocus();

        Answerer answerer;
        form.item(command)->trigger();
        QCOMPARE(answerer.titles, titles);
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->window(), &form);
        // Ctrl+N as the keyboard sends it, to whatever window has the focus.
        const int before = form.documents().count();
        QTest::keyClick(QApplication::focusWindow(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(form.documents().count(), before + 1);
        for (TMDIChild* left : form.documents().windows())
            left->rememberFields();
    }

    // The recipe book, a window of its own over the main window, hands the focus back when it
    // closes.
    void closingTheRecipeBookGivesTheFocusBack()
    {
        MainFixture m;
        m.show();
        m.trigger("RecipeBook1");
        QWidget* book = m.form->recipeBook();
        QVERIFY(book);
        QTRY_COMPARE(QApplication::activeWindow(), book);
        QTest::keyClick(QApplication::focusWindow(), Qt::Key_Escape);
        QTRY_VERIFY(!m.form->recipeBook());
        QTRY_COMPARE(QApplication::activeWindow(), m.form.get());
    }

    // A box that follows a dialog of the recipe book (a name Rename refuses) goes over the book,
    // so the book has the focus again once both have closed, not the main window below it.
    void aBoxAfterTheBooksDialogGivesTheFocusToTheBook()
    {
        TestProgramDir dir;
        writeBytes(dir.file("tea.txt"), kTea);
        platform::QtDialogs dialogs;
        TMainForm form(dialogs);
        form.resize(900, 700);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.item("RecipeBook1")->trigger();
        book::BookWindow* book = form.recipeBook();
        QVERIFY(book);
        QTRY_COMPARE(QApplication::activeWindow(), book);
        auto* recipes = book->findChild<QAbstractItemView*>("Recipes");
        QTRY_COMPARE(recipes->model()->rowCount(), 1);
        recipes->setFocus();
        recipes->setCurrentIndex(recipes->model()->index(0, 0));

        QStringList seen;
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            seen << modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* edit = modal->findChild<QLineEdit*>();
            edit->setText(QStringLiteral("a/b.txt"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        typist.start(30);
        book->findChild<QAction*>("RenameRecipe")->trigger();
        typist.stop();
        QCOMPARE(seen, QStringList({"Rename", "Error"}));
        QTRY_COMPARE(QApplication::activeWindow(), book);
        QCOMPARE(QApplication::focusWidget(), recipes);
        QCOMPARE(readBytes(dir.file("tea.txt")), kTea);
    }

    // After Replace's boxes the recipe window it worked on is the active one, its memo focused.
    void afterReplaceTheRecipeWindowIsActive()
    {
        TestProgramDir dir;
        platform::QtDialogs dialogs;
        TMainForm form(dialogs);
        form.resize(900, 700);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.item("FileNewItem")->trigger();
        TMDIChild* w = form.activeRecipe();
        w->Memo1->setText(QStringLiteral("salt, salt"));
        QStringList seen;
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            seen << modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click()
                                             : box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* edit = modal->findChild<QLineEdit*>();
            edit->setText(seen.size() == 1 ? QStringLiteral("salt") : QStringLiteral("pepper"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        typist.start(30);
        form.item("Replace1")->trigger();
        typist.stop();
        QCOMPARE(seen,
                 QStringList({"Word to Replace in Recipe", "Replace Word in Recipe", "Confirm"}));
        QCOMPARE(w->Memo1->text(), QStringLiteral("pepper, salt"));
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QCOMPARE(form.activeRecipe(), w);
        QCOMPARE(QApplication::focusWidget(), w->Memo1);
        w->rememberFields();
    }
};

QTEST_MAIN(TestMainFocus)
#include "test_focus.moc"
