// Print Preview and Export as PDF through the main window: they show and write the active
// recipe as it stands on screen, saved or not, and change nothing in it. Export Recipes: the
// export dialog, always there, with or without a recipe window.

#include "MainTests.h"

#include "interchange/ExportDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

namespace {

// Runs the pdftotext tool with "-" as its output, so the text comes back on standard output. When
// the tool does not start, takes over 30 seconds or exits with an error, the result is one line
// holding its error output, so the caller's comparison fails and shows the reason.
QStringList pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") +
                QString::fromLocal8Bit(process.readAllStandardError())};
    // pdftotext ends each page with a form feed, which would otherwise stay behind as a line of
    // its own. Blank lines are dropped, so the spacing between paragraphs is not compared.
    return QString::fromUtf8(process.readAllStandardOutput())
        .remove(QLatin1Char('\f'))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestMainPrinting : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test, so help is in place for every window the tests make.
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
        // Typed and not saved: "2 May" is in the field alone, neither in the file nor in the
        // window's saved copies. Finding it in the PDF proves that the export reads the fields.
        QTest::keyClicks(w->Edit1, QStringLiteral("2 May"));
        const QStringList before = m.fields(w);
        const QString out = m.dir.file("tea.pdf");
        // Answers are queued before the command, because the command asks for them while it runs.
        m.dialogs.answerSave(out);
        m.trigger("ExportPdf1");
        QCOMPARE(m.dialogs.shown.last().file.fileName, QStringLiteral("Tea.pdf"));
        QCOMPARE(pdfText(out), QStringList({"Tea (2 May) from:", "Ingredients: Water", "Mint",
                                            "Directions: Boil"}));
        QCOMPARE(m.fields(w), before);
        // The first copy is still empty although its field holds "2 May", so the export has not
        // saved anything on the way.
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
        // Stays at -1 when the dialog holds no preview widget, which makes the page check below
        // fail.
        int pages = -1;
        QStringList unreachable, nameless;
        // Must be set up before the trigger, which does not return until the preview is closed.
        // The handler collects what it sees, closes the dialog, and the checks follow afterwards.
        whenModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
                pages = preview->pageCount();
            // Tab goes along the focus chain to each control that takes the focus with Tab.
            QSet<QWidget*> tabbed;
            // The focus chain is a ring, so the walk ends when it comes back to the dialog.
            // Testing the TabFocus bit also takes in StrongFocus and WheelFocus, which contain it.
            for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain())
                if (w->focusPolicy() & Qt::TabFocus)
                    tabbed << w;
            for (QToolBar* bar : dialog->findChildren<QToolBar*>()) {
                for (QAction* action : bar->actions()) {
                    QWidget* button = bar->widgetForAction(action);
                    // The cast passes over separators and embedded fields, which are not tool
                    // buttons.
                    if (qobject_cast<QToolButton*>(button) && !tabbed.contains(button))
                        unreachable << action->text();
                }
                // The line edit inside a combo box is left out, as the combo box itself must carry
                // the name.
                for (QWidget* field : bar->findChildren<QWidget*>())
                    if ((qobject_cast<QComboBox*>(field) ||
                         (qobject_cast<QLineEdit*>(field) &&
                          !qobject_cast<QComboBox*>(field->parentWidget()))) &&
                        field->accessibleName().isEmpty())
                        nameless << QString::fromLatin1(field->metaObject()->className());
            }
            dialog->close();
        });
        m.trigger("PrintPreview2");
        QCOMPARE(title, QStringLiteral("Print Preview"));
        QCOMPARE(pages, 1);
        // Every tool button, Print among them, is reached with Tab; the zoom and page fields
        // have names for a screen reader.
        QCOMPARE(unreachable, QStringList());
        QCOMPARE(nameless, QStringList());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m.active(), w);
        QVERIFY(m.dialogs.shown.isEmpty());
    }

    void exportRecipesFromTheFileMenu()
    {
        MainFixture m;
        m.show();
        const QString path = m.dir.file("Tea.txt");
        writeBytes(path, kTea);
        QVERIFY(m.form->item("ExportRecipes1")->isEnabled());
        QVERIFY(m.form->item("ExportRecipes2")->isEnabled());
        const QString out = m.dir.file("tea.txt.html");
        m.dialogs.answerSave(out);
        // Used second, for the message that reports the export; the file name above answers the
        // save dialog.
        m.dialogs.answer(platform::Answer::Ok);
        QString title;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            auto* dialog = qobject_cast<interchange::ExportDialog*>(w);
            // Some other dialog is closed at once, so that the command returns and the title check
            // fails instead of the test hanging.
            if (!dialog) {
                w->close();
                return;
            }
            dialog->addRecipes({path});
            dialog->setFormat(interchange::ExportFormat::Html);
            // The click carries the export through to its end: once the handler returns, the
            // command finishes and no modal window is left.
            dialog->findChild<QPushButton*>(QStringLiteral("ExportButton"))->click();
        });
        m.trigger("ExportRecipes2");
        QCOMPARE(title, QStringLiteral("Export Recipes"));
        QCOMPARE(m.dialogs.messages(),
                 QStringList({"Information: 1 recipe exported to " + out + "."}));
        QVERIFY(readBytes(out).contains("<li><a href=\"#recipe-1\">Tea</a></li>"));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestMainPrinting)
#include "test_printing.moc"
