// The save dialog's proposal, through the real dialog: it shows the recipe's name with ".txt",
// and accepting it writes exactly that name in the folder shown, whatever the recipe is called.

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
        QTest::addColumn<QString>("shown"); // the whole proposal, and the file written
        // The dialog reads a double quote as quoting a list of names.
        QTest::newRow("double quotes inside") << "Grandma's \"Famous\" Cookies"
                                              << "Grandma's 'Famous' Cookies.txt";
        QTest::newRow("double quotes around") << "\"Famous\""
                                              << "'Famous'.txt";
        QTest::newRow("a slash") << "Soup/Stew"
                                 << "Soup-Stew.txt";
        // A dot in the name is no extension: ".txt" always follows the whole name.
        QTest::newRow("a version") << "Chili 2.0"
                                   << "Chili 2.0.txt";
        QTest::newRow("a title") << "Mrs. Smith's pie"
                                 << "Mrs. Smith's pie.txt";
        QTest::newRow("a trailing dot") << "pie."
                                        << "pie..txt";
        QTest::newRow("a leading dot") << ".hidden"
                                       << ".hidden.txt";
        QTest::newRow("already ending in .txt") << "Tea.txt"
                                                << "Tea.txt";
        // What the dialog would read as a home folder, this folder or the one above.
        QTest::newRow("a user's home") << "~root"
                                       << "-root.txt";
        QTest::newRow("the home") << "~"
                                  << "-.txt";
        QTest::newRow("this folder") << "."
                                     << "-.txt";
        QTest::newRow("the folder above") << ".."
                                          << "--.txt";
        // Cut to what the file system holds (255 bytes) with ".txt", between two characters.
        const QString dumpling = QString::fromUtf8("\U0001F95F"); // four bytes
        QTest::newRow("250 emoji") << dumpling.repeated(250) << dumpling.repeated(62) + ".txt";
        const QString be = QString::fromUtf8("\u0411"); // two bytes
        QTest::newRow("130 Cyrillic letters") << be.repeated(130) << be.repeated(125) + ".txt";
        const QString accented = QStringLiteral("e\u0301"); // three bytes, one to the eye
        QTest::newRow("130 letters with a combining accent")
            << accented.repeated(130) << accented.repeated(83) + ".txt";
        QTest::newRow("a name that just fits")
            << QString(251, QLatin1Char('x')) << QString(251, QLatin1Char('x')) + ".txt";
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
        QString folder;
        whenModal([&proposal, &folder](QWidget* modal) {
            auto* fd = qobject_cast<QFileDialog*>(modal);
            QVERIFY(fd);
            // As a person would: Enter on the name the dialog shows, in the folder it shows.
            auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            proposal = edit->text();
            folder = fd->directory().absolutePath();
            QTest::keyClick(edit, Qt::Key_Return);
            if (fd->isVisible())
                QMetaObject::invokeMethod(fd, "reject");
        });
        const recipe::SaveOutcome outcome = documents.SaveAsChanges(w);
        boxAnswerer.stop();

        QCOMPARE(proposal, shown);
        QCOMPARE(folder, QDir(dir.path()).absolutePath());
        QCOMPARE(boxes.join("/"), QString());
        QCOMPARE(outcome, recipe::SaveOutcome::Saved);
        const QString written = dir.file(shown);
        QCOMPARE(w->Label6, written);
        QCOMPARE(readBytes(written), recipe::recipeBytes(w->fields()));
        QCOMPARE(readBytes(dir.file("Famous.txt")), QByteArray("unrelated"));
        QCOMPARE(readBytes(dir.file("Famous")), QByteArray("unrelated"));
        QStringList files{"Famous", "Famous.txt", shown};
        files.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
        w->rememberFields();
    }
};

QTEST_MAIN(TestSaveName)
#include "test_savename.moc"
