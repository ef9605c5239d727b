// How the options dialog closes: Escape does not, the close box cancels, and a view settings file
// that cannot be written keeps or ends the button's work as its box says.

#include "OptionsFixture.h"

#include "platform/IoError.h"

#include <QtTest>

namespace {

const QString kCannotWrite =
    QStringLiteral("File could not be written to!  Please make sure you have enough drive space.");

} // namespace

class TestOptionsClosing : public OptionsFixture
{
    Q_OBJECT

private slots:
    void escapeDoesNotCloseTheCloseBoxCancels()
    {
        open();
        box(1)->click();
        pick(colours(), "Red");
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QTest::keyClick(box(2), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(view->toolbar, true);
        QCOMPARE(style->PrintFontColor, QColor(0, 0, 0));
        QVERIFY(view->writes.isEmpty());
    }

    void writeFailureKeepsTheDialogOpen()
    {
        view->duringWrite = [] {
            throw platform::IoError(QStringLiteral("No space left on device"));
        };
        dialogs->answer(platform::Answer::Ok);
        open();
        box(1)->click();
        pick(colours(), "Red");
        fonts()->clear();
        ok()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialogs->messages(), QStringList{"Error: No space left on device"});
        // Already applied when the write failed, and kept.
        QCOMPARE(view->toolbar, false);
        QCOMPARE(style->PrintFontColor, QColor(255, 0, 0));
        // The box closing activated the dialog again: a new baseline, a refilled font list.
        QCOMPARE(buttons(), QStringLiteral("00"));
        QVERIFY(fonts()->count() > 0);
        QCOMPARE(box(1)->isChecked(), false);

        view->duringWrite = {};
        box(2)->click();
        ok()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(view->writes.size(), 2);
    }

    void abortedWrite_data()
    {
        QTest::addColumn<bool>("viaOk");
        QTest::newRow("OK") << true;
        QTest::newRow("Apply") << false;
    }

    // The file cannot be created: the writer's box, then Abort. The button goes on; the box
    // closing over the dialog activated it again.
    void abortedWrite()
    {
        QFETCH(bool, viaOk);
        ScriptedDialogs& boxes = *dialogs;
        view->duringWrite = [&boxes] {
            boxes.message(platform::BoxKind::Error, kCannotWrite, platform::Buttons::AbortRetry);
        };
        dialogs->answer(platform::Answer::Abort);
        open();
        box(3)->click();
        (viaOk ? ok() : apply())->click();
        QCOMPARE(dialogs->messages(), QStringList{"Error: " + kCannotWrite});
        QCOMPARE(view->statusBar, false);
        QCOMPARE(dialog->isVisible(), !viaOk);
        if (!viaOk) {
            QCOMPARE(buttons(), QStringLiteral("00"));
            QCOMPARE(box(3)->isChecked(), false);
        }
    }
};

QTEST_MAIN(TestOptionsClosing)
#include "test_options_closing.moc"
