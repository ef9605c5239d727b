/*
 * Puts real modal dialogs on the screen and answers them from inside, checking what
 * platform::QtDialogs shows and what it returns. A dialog call does not return until its dialog
 * ends, so each test first hands whenModal a callback that reads the dialog's widgets and then
 * presses something to end it. What the callback sees goes into locals captured by reference, and
 * the test compares these once the call is back. The callback has to be registered before the
 * call, and one is registered for each dialog.
 */
#include "TestEnv.h"

#include "platform/QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// The program's boxes and file dialogs as Qt shows them, answered through the keys and buttons
// a user would press.

namespace {

// A C++20 u8 literal is made of char8_t, which does not convert to const char* by itself; the cast
// only views the same bytes. The length comes from the terminating NUL, so a text with a NUL
// inside would end there.
QString u8(const char8_t* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data runs first and
// fills the table of rows for the slot named without that ending.
class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void realMessageBoxAnswers()
    {
        platform::QtDialogs dialogs;
        QCOMPARE(dialogs.boxesShown(), 0);
        QString caption, text;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // The cast gives null for any other kind of widget, and QVERIFY then returns from the
            // callback alone, before box is used.
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            // button() finds only a button the box was given, so this relies on the AbortRetry
            // passed below.
            box->button(QMessageBox::Retry)->click();
        });
        const auto a = dialogs.message(platform::BoxKind::Error, QStringLiteral("Disk full"),
                                       platform::Buttons::AbortRetry);
        QCOMPARE(a, platform::Answer::Retry);
        // No caption is passed to message(): "Error" follows from BoxKind::Error.
        QCOMPARE(caption, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Disk full"));
        QCOMPARE(dialogs.boxesShown(), 1);
    }

    void realQuestionStaysUntilAnswered_data()
    {
        // The enum values travel as int, which Qt Test stores without any metatype declaration;
        // the test casts them back where it needs the enum.
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes) << int(platform::Answer::Yes);
        QTest::newRow("no") << int(QMessageBox::No) << int(platform::Answer::No);
    }

    // Escape and the frame's close button leave a Yes/No question open; only Yes or No ends it.
    void realQuestionStaysUntilAnswered()
    {
        QFETCH(int, press);
        QFETCH(int, answer);
        platform::QtDialogs dialogs;
        QString caption, buttons;
        bool openAfterEscape = false, openAfterClose = false;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            caption = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                buttons += b->text();
            // A key press goes to the widget with the focus, as from a keyboard; the box itself
            // stands in when nothing has the focus yet, because keyClick needs a widget.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                            Qt::Key_Escape);
            openAfterEscape = box->isVisible();
            // What the window manager sends for the close button.
            QCloseEvent close;
            // The event goes to the native window, not to the widget, so it takes the path of a
            // real close request. sendEvent delivers it before returning, which makes the
            // visibility read next meaningful, and leaves the event on the stack to its owner.
            QApplication::sendEvent(box->windowHandle(), &close);
            openAfterClose = box->isVisible();
            box->button(QMessageBox::StandardButton(press))->click();
        });
        const platform::Answer got = dialogs.message(
            platform::BoxKind::Confirm, QStringLiteral("Do you wish to save your changes?"),
            platform::Buttons::YesNo);
        QCOMPARE(caption, QStringLiteral("Confirm"));
        // Button texts carry an ampersand before the shortcut letter, so "&Yes" and "&No" joined
        // become "YesNo". The comparison covers the order of buttons() as well as the texts.
        QCOMPARE(buttons.remove(QLatin1Char('&')), QStringLiteral("YesNo"));
        // Checked only now because a QVERIFY failing inside the callback would leave it before the
        // click that ends the box.
        QVERIFY(openAfterEscape);
        QVERIFY(openAfterClose);
        QCOMPARE(int(got), answer);
    }

    void realQuestionEnterAnswersItsDefault_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        // Both rows expect the same two buttons in the same order; only the button with the focus,
        // and so the answer to Enter, differs.
        QTest::newRow("yes first") << int(platform::Buttons::YesNo) << int(platform::Answer::Yes);
        QTest::newRow("no first") << int(platform::Buttons::YesNoDefaultNo)
                                  << int(platform::Answer::No);
    }

    // Enter on a question answers with the button that has the focus as the box comes up.
    void realQuestionEnterAnswersItsDefault()
    {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        platform::QtDialogs dialogs;
        QString buttonTexts, focused;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                buttonTexts += b->text();
            // Focus may arrive only after the box is shown, so this keeps processing events until
            // some widget has it; keyClick below needs that widget.
            QTRY_VERIFY(QApplication::focusWidget());
            if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
                focused = b->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        const platform::Answer got = dialogs.message(
            platform::BoxKind::Confirm, QStringLiteral("Clear it?"), platform::Buttons(buttons));
        QCOMPARE(buttonTexts.remove(QLatin1Char('&')), QStringLiteral("YesNo"));
        // The expected focus is derived from the row's answer: "no first" expects Answer::No, so
        // the focused text must be "No". If the focus was not on a button, focused is still empty
        // and the comparison fails.
        QCOMPARE(focused.remove(QLatin1Char('&')), answer == int(platform::Answer::Yes)
                                                       ? QStringLiteral("Yes")
                                                       : QStringLiteral("No"));
        QCOMPARE(int(got), answer);
    }

    void realInputBox()
    {
        platform::QtDialogs dialogs;
        QString caption, prompt, selected;
        whenModal([&](QWidget* w) {
            caption = w->windowTitle();
            prompt = w->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Value"));
            // Read before typing, since the keys replace the selection: with "old" selected,
            // typing "salt" leaves "salt" and not "oldsalt".
            selected = edit->selectedText();
            QTest::keyClicks(edit, QStringLiteral("salt"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        const auto v = dialogs.input(QStringLiteral("Find in Recipe"),
                                     QStringLiteral("Enter a word"), QStringLiteral("old"));
        QCOMPARE(caption, QStringLiteral("Find in Recipe"));
        QCOMPARE(prompt, QStringLiteral("Enter a word"));
        QCOMPARE(selected, QStringLiteral("old"));
        QCOMPARE(v, std::optional<QString>(QStringLiteral("salt")));

        whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        // Escape gives an optional without a value, which differs from one that holds an empty
        // string.
        QCOMPARE(dialogs.input(QStringLiteral("c"), QStringLiteral("p"), QString()),
                 std::optional<QString>());

        whenModal([](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Value"));
            QTest::keyClicks(edit, QString(300, QLatin1Char('a')));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Of the 300 letters typed, the first 255 stay and the box still accepts them.
        QCOMPARE(dialogs.input(QStringLiteral("c"), QStringLiteral("p"), QString())->size(), 255);

        // Any language, and 255 characters as a user sees them.
        whenModal([](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Value"));
            typeText(edit, u8(u8"Пельмени \U0001F95F "));
            typeText(edit, u8(u8"\U0001F1F5\U0001F1F1").repeated(250));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // The opening text counts as 11 characters: eight letters, a space, the dumpling and a
        // space. That leaves 255 - 11 = 244 of the 250 flags. A flag is two code points and four
        // UTF-16 units but counts once, so the limit is not QString::size().
        QCOMPARE(dialogs.input(QStringLiteral("c"), QStringLiteral("p"), QString()),
                 std::optional<QString>(u8(u8"Пельмени \U0001F95F ") +
                                        u8(u8"\U0001F1F5\U0001F1F1").repeated(244)));
    }

    // The input box with a tick box, and the list to choose from, as the book's Rename... and
    // Move to Category... show them.
    void realTickedInputAndChoice()
    {
        platform::QtDialogs dialogs;
        QString tick, selected;
        whenModal([&](QWidget* w) {
            auto* box = w->findChild<QCheckBox*>(QStringLiteral("Tick"));
            QVERIFY(box);
            tick = box->text();
            // The box starts as the false passed below asks; the click turns it, so the true in
            // renamed->ticked must come from the user's change.
            QVERIFY(!box->isChecked());
            box->click();
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Value"));
            selected = edit->selectedText();
            QTest::keyClicks(edit, QStringLiteral("Green tea.txt"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        const auto renamed = dialogs.inputWithTick(
            QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("tea.txt"),
            QStringLiteral("also the name"), false);
        QCOMPARE(tick, QStringLiteral("also the name"));
        QCOMPARE(selected, QStringLiteral("tea.txt"));
        QVERIFY(renamed);
        QCOMPARE(renamed->text, QStringLiteral("Green tea.txt"));
        QVERIFY(renamed->ticked);

        QString caption, label;
        QStringList items;
        whenModal([&](QWidget* w) {
            caption = w->windowTitle();
            auto* list = w->findChild<QListView*>();
            QVERIFY(list);
            for (int r = 0; r < list->model()->rowCount(); ++r)
                items << list->model()->index(r, 0).data().toString();
            // Rows count from 0, so row 2 is "Soups". The row has to be current before accept()
            // ends the dialog, and it differs from the 0 passed to choose().
            list->setCurrentIndex(list->model()->index(2, 0));
            qobject_cast<QDialog*>(w)->accept();
        });
        QCOMPARE(dialogs.choose(QStringLiteral("Move to Category"), QStringLiteral("Move to:"),
                                {"All recipes", "Desserts", "Soups"}, 0),
                 std::optional<int>(2));
        QCOMPARE(caption, QStringLiteral("Move to Category"));
        QCOMPARE(items, QStringList({"All recipes", "Desserts", "Soups"}));

        whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(dialogs.choose(QStringLiteral("c"), QStringLiteral("p"), {"a"}, 0),
                 std::optional<int>());
    }

    void realOpenDialogTakesOnlyExistingFiles()
    {
        TestProgramDir dir;
        writeBytes(dir.file("tea.txt"), "tea");
        platform::QtDialogs dialogs;
        QStringList filters;
        QString title;
        // No QFileDialog::FileMode has the value -1, so a mode that was never read cannot pass the
        // check.
        int mode = -1;
        whenModal([&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            filters = fd->nameFilters();
            mode = fd->fileMode();
            title = fd->windowTitle();
            // As a person would: type the name into the dialog's name field and press Enter.
            auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(dir.file("tea.txt"));
            QTest::keyClick(name, Qt::Key_Return);
            // If Enter did not accept the name, the dialog is still open; rejecting it lets
            // openFile() return, and the comparison below fails instead of the test hanging.
            if (fd->isVisible())
                QMetaObject::invokeMethod(fd, "reject");
        });
        const auto chosen =
            dialogs.openFile({QStringLiteral("Open File"),
                              QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*"),
                              QStringLiteral("txt"), dir.path(), QString()});
        QCOMPARE(chosen, std::optional<QString>(dir.file("tea.txt")));
        // The filter string alternates descriptions and patterns between bars, so its four parts
        // make two Qt filters, and "*.*" becomes "*".
        QCOMPARE(filters, QStringList({"Text Files (*.txt)", "All files (*)"}));
        QCOMPARE(mode, int(QFileDialog::ExistingFile));
        QCOMPARE(title, QStringLiteral("Open File"));

        whenModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
        QCOMPARE(dialogs.openFile(
                     {QStringLiteral("Open File"), QString(), QString(), dir.path(), QString()}),
                 std::optional<QString>());
    }

    void realSaveDialogAddsDefaultSuffixAndMovesCurrentDir()
    {
        TestProgramDir dir;
        // The target folder differs from the starting one, so the move of the current directory
        // can be seen.
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        platform::QtDialogs dialogs;
        QString title;
        whenModal([&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            QVERIFY(fd);
            title = fd->windowTitle();
            fd->selectFile(dir.path() + QStringLiteral("/sub/Tea"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(fd, "accept");
        });
        platform::FileDialogSpec options{
            QStringLiteral("Save File As..."),
            QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"), QStringLiteral("txt"),
            dir.path(), QStringLiteral("Tea")};
        const auto chosen = dialogs.saveFile(options);
        QCOMPARE(title, QStringLiteral("Save File As..."));
        // "Tea" was selected without a suffix, so the "txt" of the options is added: "Tea.txt".
        QCOMPARE(chosen, std::optional<QString>(dir.path() + QStringLiteral("/sub/Tea.txt")));
        QCOMPARE(QDir::currentPath(), dir.path() + QStringLiteral("/sub"));
    }
};

// Creates the QApplication that widgets need before any test runs. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestQtDialogs)
#include "test_qtdialogs.moc"
