// Print Preview and Export as PDF through the main window: they show and write the active
// recipe as it stands on screen, saved or not, and change nothing in it.

#include "MainTests.h"

#include <QPrintPreviewWidget>
#include <QProcess>

namespace {

QStringList pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") +
                QString::fromLocal8Bit(process.readAllStandardError())};
    return QString::fromUtf8(process.readAllStandardOutput())
        .remove(QLatin1Char('\f'))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestMainPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void exportAsPdfWritesWhatIsOnScreen()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("Tea.txt");
        writeBytes(path, kTea);
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        w->Edit1->setFocus();
        QTest::keyClicks(w->Edit1, QStringLiteral("2 May"));
        const QStringList before = m.fields(w);
        const QString out = m.dir.file("tea.pdf");
        m.dialogs.answerSave(out);
        m.trigger("ExportPdf1");
        QCOMPARE(m.dialogs.shown.last().file.fileName, QStringLiteral("Tea.pdf"));
        QCOMPARE(pdfText(out), QStringList({"Tea (2 May) from:", "Ingredients: Water", "Mint",
                                            "Directions: Boil"}));
        QCOMPARE(m.fields(w), before);
        QCOMPARE(m.copies(w), QStringList({"", "Tea", "Water\r\nMint", "Boil", ""}));
        QCOMPARE(readBytes(path), kTea);
    }

    // The preview opens on the active recipe and closes again, showing no box of its own.
    void printPreviewOpensAndCloses()
    {
        MainFixture m;
        m.show();
        TMDIChild* w = m.newRecipe({.name = QStringLiteral("Tea")});
        w->Memo1->setFocus();
        QString title;
        int pages = -1;
        whenModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
                pages = preview->pageCount();
            dialog->close();
        });
        m.trigger("PrintPreview2");
        QCOMPARE(title, QStringLiteral("Print Preview"));
        QCOMPARE(pages, 1);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m.active(), w);
        QVERIFY(m.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestMainPrinting)
#include "test_printing.moc"
