// Recipes in any language through the main window: what is typed is saved, in Windows-1252 while
// that code page holds it and in UTF-8 behind the byte-order mark once it does not, read back the
// same, and whatever a field leaves out is said in the status bar.

#include "MainTests.h"

namespace {

QString u8(const char8_t* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

QByteArray bytesOf(const char8_t* text, qsizetype size)
{
    return QByteArray(reinterpret_cast<const char*>(text), size);
}

const QString kLeftOut = QStringLiteral("Characters that this field cannot hold were left out");

} // namespace

class TestMainLanguages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        platform::hints::install(*qApp);
        platform::help::install(*qApp);
    }

    void typedInEveryLanguageSavesAndOpensTheSame()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        typeText(w->Edit1, u8(u8"1 мая"));
        typeText(w->Edit2, u8(u8"Пельмени"));
        typeText(w->Memo1, u8(u8"мука, łódź"));
        QTest::keyClick(w->Memo1, Qt::Key_Return);
        typeText(w->Memo1, u8(u8"\U0001F95F"));
        typeText(w->Memo2, u8(u8"Βράζουμε."));
        typeText(w->Edit3, u8(u8"祖母"));
        const QString path = m.dir.file(u8(u8"Пельмени.txt"));
        m.dialogs.answerSave(path);
        m.trigger("FileSaveItem");
        QCOMPARE(m.dialogs.shown.last().file.fileName, u8(u8"Пельмени.txt"));
        const char8_t expected[] = u8"\uFEFF1 мая\0\0Пельмени\0\0мука, łódź\r\n\U0001F95F\0\0"
                                   u8"Βράζουμε.\0\0祖母\0\0";
        QCOMPARE(readBytes(path), bytesOf(expected, sizeof expected - 1));
        QCOMPARE(w->caption(), u8(u8"Пельмени"));
        m.trigger("FileCloseItem");
        QCOMPARE(m.windows(), 0);

        TMDIChild* again = m.open(path);
        QVERIFY(again);
        QCOMPARE(m.fields(again),
                 QStringList({u8(u8"1 мая"), u8(u8"Пельмени"), u8(u8"мука, łódź\r\n\U0001F95F"),
                              u8(u8"Βράζουμε."), u8(u8"祖母")}));
        QCOMPARE(m.copies(again), m.fields(again));
    }

    // Typing one character that Windows-1252 lacks makes the next save UTF-8; removing it makes
    // the save after that Windows-1252 again, byte for byte as the file was.
    void saveSwitchesFormBothWays()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("tea.txt");
        writeBytes(path, kTea);
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        w->Edit2->setFocus();
        w->Edit2->end(false);
        typeText(w->Edit2, u8(u8"ł"));
        m.trigger("FileSaveItem");
        const char8_t utf8[] = u8"\uFEFF\0\0Teał\0\0Water\r\nMint\0\0Boil\0\0\0\0";
        QCOMPARE(readBytes(path), bytesOf(utf8, sizeof utf8 - 1));
        QTest::keyClick(w->Edit2, Qt::Key_Backspace);
        m.trigger("FileSaveItem");
        QCOMPARE(readBytes(path), kTea);
        QVERIFY(m.dialogs.shown.size() == 1); // only the open dialog
    }

    // A date is bounded in its file by characters (code points), not by what they look like: a
    // pasted date is cut to what the file carries back, so it always opens again.
    void pastedDateAlwaysOpensAgain()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        const QString flag = u8(u8"\U0001F1F5\U0001F1F1"); // one to the eye, two code points
        QApplication::clipboard()->setText(flag.repeated(25));
        w->Edit1->setFocus();
        w->Edit1->paste();
        QCOMPARE(w->Edit1->text(), flag.repeated(24));
        QCOMPARE(m.form->StatusBar->currentMessage(),
                 QStringLiteral("This field holds at most 48 characters"));
        const QString path = m.dir.file("flags.txt");
        m.dialogs.answerSave(path);
        m.trigger("FileSaveItem");
        m.trigger("FileCloseItem");
        TMDIChild* again = m.open(path);
        QVERIFY(again);
        QCOMPARE(again->Edit1->text(), flag.repeated(24));
    }

    // Thirty accented letters, each an e and a combining accent, are thirty characters to the
    // eye and sixty code points: the date keeps 24 (48 code points, what its file field carries)
    // and the status bar names that limit. The message goes when the focus moves on or with the
    // next key, as a hint goes when the mouse moves on.
    void dateNamesTheLimitThatCutUntilTheFocusOrTheNextKeyMovesOn()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QStatusBar* status = m.form->StatusBar;
        const QString accented = QStringLiteral("e\u0301");
        const QString atMost48 = QStringLiteral("This field holds at most 48 characters");
        QApplication::clipboard()->setText(accented.repeated(30));
        w->Edit1->setFocus();
        QTest::keyClick(w->Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->Edit1->text(), accented.repeated(24));
        QCOMPARE(status->currentMessage(), atMost48);
        QTest::keyClick(w->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Edit2);
        QCOMPARE(status->currentMessage(), QString());

        w->Edit1->setFocus();
        w->Edit1->setText(QString());
        QTest::keyClick(w->Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(status->currentMessage(), atMost48);
        QTest::keyClick(w->Edit1, Qt::Key_Backspace);
        QCOMPARE(w->Edit1->text(), accented.repeated(23) + QStringLiteral("e"));
        QCOMPARE(status->currentMessage(), QString());

        // Plain digits meet the limit of what the eye sees first.
        w->Edit1->setText(QString());
        typeText(w->Edit1, QString(26, QLatin1Char('9')));
        QCOMPARE(status->currentMessage(),
                 QStringLiteral("This field holds at most 25 characters"));

        // A memo's message goes the same way.
        QApplication::clipboard()->setText(QStringLiteral("salt") + QChar(0));
        w->Memo1->setFocus();
        QTest::keyClick(w->Memo1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(status->currentMessage(), kLeftOut);
        w->Memo2->setFocus();
        QCOMPARE(status->currentMessage(), QString());
    }

    void statusBarSaysWhatAFieldLeftOut()
    {
        MainFixture m;
        m.show();
        m.trigger("FileNewItem");
        TMDIChild* w = m.active();
        QStatusBar* status = m.form->StatusBar;

        w->Edit2->setFocus();
        typeText(w->Edit2, u8(u8"Żurek"));
        QCOMPARE(status->currentMessage(), QString());

        QApplication::clipboard()->setText(QStringLiteral(" z") + QChar(0) + QStringLiteral("x"));
        w->Edit2->paste();
        QCOMPARE(w->Edit2->text(), u8(u8"Żurek zx"));
        QCOMPARE(status->currentMessage(), kLeftOut);

        status->clearMessage();
        w->Edit1->setFocus();
        typeText(w->Edit1, QString(26, QLatin1Char('9')));
        QCOMPARE(w->Edit1->text(), QString(25, QLatin1Char('9')));
        QCOMPARE(status->currentMessage(),
                 QStringLiteral("This field holds at most 25 characters"));

        status->clearMessage();
        QApplication::clipboard()->setText(u8(u8"sól") + QChar(0xD83E) + QChar(26));
        w->Memo1->setFocus();
        w->Memo1->paste();
        QCOMPARE(w->Memo1->text(), u8(u8"sól"));
        QCOMPARE(status->currentMessage(), kLeftOut);
    }
};

QTEST_MAIN(TestMainLanguages)
#include "test_languages.moc"
