#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "platform/DesktopEntry.h"
#include "platform/FieldEdit.h"
#include "platform/Hints.h"
#include "platform/Memo.h"
#include "platform/QtDialogs.h"
#include "platform/ansi.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void ansiRoundTripsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = platform::ansi::decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0x9F), QChar(0x0178));
        QCOMPARE(text.at(0x81), QChar(0x81));
        QCOMPARE(text.at(0xE9), QChar(0xE9));
        QCOMPARE(platform::ansi::encode(text), all);
        QVERIFY(!platform::ansi::representable(QChar(0x0151))); // o with double acute
        QCOMPARE(platform::ansi::encode(QStringLiteral("a\u0151b")), QByteArray("a?b"));
    }

    void fieldTextDropsWhatAFieldCannotHold()
    {
        const QString in = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(26) +
                           QStringLiteral("c\u0151\u20AC");
        QCOMPARE(platform::ansi::fieldText(in), QStringLiteral("abc\u20AC"));
    }

    void nameFiltersMatchEveryFileForStarDotStar()
    {
        QCOMPARE(
            platform::qtNameFilters(QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*")),
            QStringList({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All files (*)")}));
    }

    void typedLimitBindsOnlyUserInput()
    {
        platform::FieldEdit edit;
        edit.setTypedLimit(25);
        const QString loaded(48, QLatin1Char('x'));
        edit.setText(loaded);
        QCOMPARE(edit.text(), loaded); // a load is taken whole

        edit.setText(QString());
        QTest::keyClicks(&edit, QString(30, QLatin1Char('a')));
        QCOMPARE(edit.text().size(), 25);

        // Over the limit: can shrink, cannot grow.
        edit.setText(loaded);
        edit.end(false);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text().size(), 47);
        QTest::keyClicks(&edit, QStringLiteral("yz"));
        QCOMPARE(edit.text().size(), 47);

        // A paste takes as much as fits, without the characters a field cannot hold.
        edit.setText(QStringLiteral("12345678901234567890"));
        edit.end(false);
        QApplication::clipboard()->setText(QStringLiteral("ab\u0151\ncdefghij"));
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("12345678901234567890abcde"));
    }

    void memoSpeaksCrLf()
    {
        platform::Memo memo;
        memo.setText(QStringLiteral("1 cup flour\r\n2 eggs\xA0!"));
        QCOMPARE(memo.text(), QStringLiteral("1 cup flour\r\n2 eggs\xA0!"));
        memo.select(15, 4);
        QCOMPARE(memo.selectedText(), QStringLiteral("eggs"));
        QCOMPARE(memo.selectionStart(), 15);
        QCOMPARE(memo.selectionLength(), 4);
        memo.select(9, 6); // across the line break
        QCOMPARE(memo.selectedText(), QStringLiteral("ur\r\n2 "));
        memo.replaceSelection(QStringLiteral("X"));
        QCOMPARE(memo.text(), QStringLiteral("1 cup floXeggs\xA0!"));
        QVERIFY(!memo.document()->isUndoAvailable());

        memo.setText(QStringLiteral("a\nb\rc\r\n"));
        QCOMPARE(memo.text(), QStringLiteral("a\r\nb\r\nc\r\n"));
        memo.setText(QString());
        QVERIFY(memo.isEmpty());
        QCOMPARE(memo.text(), QString());
    }

    void memoDropsUnrepresentableTyping()
    {
        platform::Memo memo;
        typeText(&memo, QStringLiteral("ab\u0151c"));
        QCOMPARE(memo.text(), QStringLiteral("abc"));
        QApplication::clipboard()->setText(QStringLiteral("x\u0151y") + QChar(0) + QChar(26));
        memo.paste();
        QCOMPARE(memo.text(), QStringLiteral("abcxy"));
    }

    void execValueQuotesAsDesktopEntriesRequire_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/m/marjolet"
                               << "\"/opt/m/marjolet\"";
        QTest::newRow("blank") << "/opt/my apps/marjolet"
                               << "\"/opt/my apps/marjolet\"";
        QTest::newRow("percent") << "/opt/100%/marjolet"
                                 << "\"/opt/100%%/marjolet\"";
        QTest::newRow("quote and dollar") << "/opt/a\"$b/marjolet"
                                          << "\"/opt/a\\\\\"\\\\$b/marjolet\"";
        QTest::newRow("backslash") << "/opt/a\\b/m"
                                   << "\"/opt/a\\\\\\\\b/m\"";
    }

    void execValueQuotesAsDesktopEntriesRequire()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(platform::execValue(path), exec);
        QCOMPARE(platform::execProgram(exec), path);
    }

    void applicationPathEntryWrittenOnlyWhenItDiffers()
    {
        TestProgramDir dir;
        const QString entry = dir.applications() + QStringLiteral("/marjolet.desktop");
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        const QByteArray first = readBytes(entry);
        QVERIFY(first.contains("Exec=\"/opt/Marjolet/marjolet\"\n"));

        // Differs only in letter case: left alone.
        writeBytes(entry, "[Desktop Entry]\nExec=\"/OPT/marjolet/MARJOLET\"\n");
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        QCOMPARE(readBytes(entry),
                 QByteArray("[Desktop Entry]\nExec=\"/OPT/marjolet/MARJOLET\"\n"));

        platform::registerApplicationPath(QStringLiteral("/elsewhere/marjolet"));
        QVERIFY(readBytes(entry).contains("Exec=\"/elsewhere/marjolet\"\n"));
    }

    // A fresh system has no applications folder: it is made, as the system's folders are.
    void applicationPathFolderIsMadeWhenMissing()
    {
        TestProgramDir dir;
        const QString apps = dir.applications() + QStringLiteral("/share/applications");
        platform::setApplicationsDirForTesting(apps);
        const mode_t umask = ::umask(077);
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        ::umask(umask);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(apps).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
        QVERIFY(readBytes(apps + QStringLiteral("/marjolet.desktop"))
                    .contains("Exec=\"/opt/Marjolet/marjolet\"\n"));
    }

    void applicationPathWithoutRightsIsSkippedSilently()
    {
        TestProgramDir dir;
        const QString apps = dir.applications() + QStringLiteral("/locked");
        ReadOnlyDir locked(apps);
        if (!locked.ok())
            QSKIP(qPrintable(locked.why()));
        platform::setApplicationsDirForTesting(apps);
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        QVERIFY(!QFile::exists(apps + QStringLiteral("/marjolet.desktop")));
        // Nor can the folder be made where it is missing.
        platform::setApplicationsDirForTesting(apps + QStringLiteral("/applications"));
        platform::registerApplicationPath(QStringLiteral("/opt/Marjolet/marjolet"));
        QVERIFY(!QFileInfo::exists(apps + QStringLiteral("/applications")));
    }

    void hintParts_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("status");
        QTest::newRow("two parts") << "Open...|Open an existing file"
                                   << "Open..."
                                   << "Open an existing file";
        QTest::newRow("one part") << "Exit Marjolet"
                                  << "Exit Marjolet"
                                  << "Exit Marjolet";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void hintParts()
    {
        QFETCH(QString, hint);
        QFETCH(QString, tip);
        QFETCH(QString, status);
        QCOMPARE(platform::hints::shortPart(hint), tip);
        QCOMPARE(platform::hints::longPart(hint), status);
    }

    void realMessageBoxAnswers()
    {
        platform::QtDialogs dialogs;
        QCOMPARE(dialogs.boxesShown(), 0);
        QString caption, text;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Retry)->click();
        });
        const auto a = dialogs.message(platform::BoxKind::Error, QStringLiteral("Disk full"),
                                       platform::Buttons::AbortRetry);
        QCOMPARE(a, platform::Answer::Retry);
        QCOMPARE(caption, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Disk full"));
        QCOMPARE(dialogs.boxesShown(), 1);
    }

    void realQuestionStaysUntilAnswered_data()
    {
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
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                            Qt::Key_Escape);
            openAfterEscape = box->isVisible();
            // What the window manager sends for the close button.
            QCloseEvent close;
            QApplication::sendEvent(box->windowHandle(), &close);
            openAfterClose = box->isVisible();
            box->button(QMessageBox::StandardButton(press))->click();
        });
        const platform::Answer got = dialogs.message(
            platform::BoxKind::Confirm, QStringLiteral("Do you wish to save your changes?"),
            platform::Buttons::YesNo);
        QCOMPARE(caption, QStringLiteral("Confirm"));
        QCOMPARE(buttons.remove(QLatin1Char('&')), QStringLiteral("YesNo"));
        QVERIFY(openAfterEscape);
        QVERIFY(openAfterClose);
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
        QCOMPARE(dialogs.input(QStringLiteral("c"), QStringLiteral("p"), QString()),
                 std::optional<QString>());

        whenModal([](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Value"));
            QTest::keyClicks(edit, QString(300, QLatin1Char('a')));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QCOMPARE(dialogs.input(QStringLiteral("c"), QStringLiteral("p"), QString())->size(), 255);
    }

    void realOpenDialogTakesOnlyExistingFiles()
    {
        TestProgramDir dir;
        writeBytes(dir.file("tea.txt"), "tea");
        platform::QtDialogs dialogs;
        QStringList filters;
        QString title;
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
            if (fd->isVisible())
                QMetaObject::invokeMethod(fd, "reject");
        });
        const auto chosen =
            dialogs.openFile({QStringLiteral("Open File"),
                              QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*"),
                              QStringLiteral("txt"), dir.path(), QString()});
        QCOMPARE(chosen, std::optional<QString>(dir.file("tea.txt")));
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
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        platform::QtDialogs dialogs;
        QString title;
        whenModal([&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            QVERIFY(fd);
            title = fd->windowTitle();
            fd->selectFile(dir.path() + QStringLiteral("/sub/Tea"));
            QMetaObject::invokeMethod(fd, "accept");
        });
        platform::FileDialogSpec options{
            QStringLiteral("Save File As..."),
            QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"), QStringLiteral("txt"),
            dir.path(), QStringLiteral("Tea")};
        const auto chosen = dialogs.saveFile(options);
        QCOMPARE(title, QStringLiteral("Save File As..."));
        QCOMPARE(chosen, std::optional<QString>(dir.path() + QStringLiteral("/sub/Tea.txt")));
        QCOMPARE(QDir::currentPath(), dir.path() + QStringLiteral("/sub"));
    }
};

QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
