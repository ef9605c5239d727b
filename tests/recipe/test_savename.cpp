// The save dialog's proposal, through the real dialog: accepting the name it shows writes exactly
// that name plus ".txt", whatever the recipe is called.

#include "TestEnv.h"

#include "platform/QtDialogs.h"
#include "recipe/Childwin.h"
#include "recipe/Documents.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestSaveName : public QObject
{
    Q_OBJECT
private slots:
    void acceptedProposalIsTheFileWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // The dialog reads a double quote as quoting a list of names.
        QTest::newRow("double quotes inside") << "Grandma's \"Famous\" Cookies"
                                              << "Grandma's 'Famous' Cookies";
        QTest::newRow("double quotes around") << "\"Famous\""
                                              << "'Famous'";
        QTest::newRow("a slash") << "Soup/Stew"
                                 << "Soup-Stew";
    }

    void acceptedProposalIsTheFileWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        TestProgramDir dir;
        // Unrelated files that a misread name would replace.
        writeBytes(dir.file("Famous.txt"), "unrelated");
        writeBytes(dir.file("Famous"), "unrelated");
        platform::QtDialogs dialogs;
        QMdiArea area;
        recipe::Documents documents(area, dialogs);
        TMDIChild* w = documents.NewRecipeWindow(QStringLiteral("Untitled1"));
        QVERIFY(w);
        w->setFields({.name = name, .directions = QStringLiteral("Mix.")});

        // Any box over the dialog (it asks before replacing a file) is recorded and declined.
        QStringList boxes;
        QTimer boxAnswerer;
        connect(&boxAnswerer, &QTimer::timeout, this, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click()
                                             : box->reject();
            }
        });
        boxAnswerer.start(20);
        QString proposal;
        whenModal([&proposal](QWidget* modal) {
            auto* fd = qobject_cast<QFileDialog*>(modal);
            QVERIFY(fd);
            // As a person would: Enter on the name the dialog shows.
            auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            proposal = edit->text();
            QTest::keyClick(edit, Qt::Key_Return);
            if (fd->isVisible())
                QMetaObject::invokeMethod(fd, "reject");
        });
        const recipe::SaveOutcome outcome = documents.SaveAsChanges(w);
        boxAnswerer.stop();

        QCOMPARE(proposal, shown);
        QCOMPARE(boxes, QStringList());
        QCOMPARE(outcome, recipe::SaveOutcome::Saved);
        const QString written = dir.file(shown + QStringLiteral(".txt"));
        QCOMPARE(w->Label6, written);
        QCOMPARE(readBytes(written), recipe::recipeBytes(w->fields()));
        QCOMPARE(readBytes(dir.file("Famous.txt")), QByteArray("unrelated"));
        QCOMPARE(readBytes(dir.file("Famous")), QByteArray("unrelated"));
        QStringList files{"Famous", "Famous.txt", shown + ".txt"};
        files.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
        w->rememberFields();
    }
};

QTEST_MAIN(TestSaveName)
#include "test_savename.moc"
