/*
 * Drives the about box by mouse, keyboard, tooltip and screen reader, and checks where its links
 * go. Each test gets a fresh program directory and builds its own box in it; afterwards the box
 * goes first and the directory second. Boxes made by the shared opening helper have an opener that
 * only records links, while one test leaves that opener out and catches the links at
 * QDesktopServices instead. The switch for hints belongs to the whole program, so it is turned on
 * again before and after each test.
 */
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "about/AboutLinks.h"
#include "about/about.h"
#include "platform/AccessibleRoles.h"
#include "platform/Help.h"
#include "platform/Hints.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

class TestAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramDir> dir;
    // Declared after dir, so it is also destroyed before it if cleanup has not run: the box's help
    // file path lies in that directory.
    std::unique_ptr<TAboutBox> box;
    QStringList opened;  // links handed to the seam
    QList<QUrl> desktop; // links that reached the desktop services

    // Looks a child up by type and object name. A missing one ends the whole run with qFatal,
    // because QVERIFY returns without a value and cannot stand in a function that returns a
    // pointer.
    template <typename T> T* child(const char* name) const
    {
        T* w = box->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }

    void open()
    {
        box = std::make_unique<TAboutBox>();
        // Set before the box shows, so no click in a test can start a real mail program or
        // browser.
        box->setLinkOpenerForTesting([this](const QString& link) { opened << link; });
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    }

    // The tooltip a user resting the mouse on `w` would see; empty when none shows.
    QString tooltipOf(QWidget* w)
    {
        QToolTip::hideText(); // hides after a short delay
        // The tooltip test asks several times in a row, and a tip left over from the last question
        // would be taken for the new answer. The text returned on a timeout is neither a real tip
        // nor empty, so the caller's comparison fails.
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("<a tooltip would not hide>");
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

public slots:
    // QDesktopServices calls this by its name, so it has to be a slot and match the string given
    // to setUrlHandler. It stands outside the private slots because Qt Test would run it there as
    // a test.
    void recordDesktop(const QUrl& url) { desktop << url; }

private slots:
    void initTestCase()
    {
        platform::hints::install(*qApp);
        platform::installAccessibleRoles();
    }

    void init()
    {
        dir = std::make_unique<TestProgramDir>();
        opened.clear();
        desktop.clear();
        platform::hints::setEnabled(true);
    }

    void cleanup()
    {
        box.reset();
        // A failed comparison leaves a test at once, perhaps with hints still off; cleanup runs
        // even then, so the next test does not inherit that state.
        platform::hints::setEnabled(true);
        dir.reset();
    }

    void showsNameVersionAndLinks()
    {
        open();
        QCOMPARE(box->windowTitle(), QStringLiteral("About Marjolet"));
        QCOMPARE(box->size(), QSize(298, 213));
        QCOMPARE(platform::help::contextOf(box.get()), 1000);
        QCOMPARE(platform::help::fileOf(box.get()), dir->path() + QStringLiteral("/mjl.hlp"));

        auto* panel = child<QFrame>("Panel1");
        QCOMPARE(panel->geometry(), QRect(8, 8, 281, 161));
        auto* name = child<QLabel>("ProductName");
        QCOMPARE(name->text(), QStringLiteral("Marjolet"));
        QCOMPARE(name->parentWidget(), panel);
        QCOMPARE(name->pos(), QPoint(80, 16));
        QCOMPARE(name->font().pointSize(), 8);
        QCOMPARE(child<QLabel>("Version")->text(), QStringLiteral("Version 0.9b"));
        QCOMPARE(child<QLabel>("Version")->pos(), QPoint(111, 40));
        QVERIFY(!child<QLabel>("Label3")->text().isEmpty());

        auto* mail = child<QLabel>("Label1");
        auto* web = child<QLabel>("Label2");
        QCOMPARE(mail->text(), QLatin1String(about::kContactAddress));
        QCOMPARE(web->text(), QLatin1String(about::kWebPage));
        for (QLabel* link : {mail, web}) {
            QCOMPARE(link->parentWidget(), panel);
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            QVERIFY(link->font().underline());
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
            // Both rectangles are in the panel's coordinates, which holds because the panel was
            // just checked to be the link's parent.
            QVERIFY(panel->rect().contains(link->geometry())); // nothing cut off
        }
        QCOMPARE(mail->y(), 88);
        QCOMPARE(web->y(), 104);

        auto* ok = child<QPushButton>("OKButton");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), QRect(111, 180, 75, 25));
        QVERIFY(ok->isDefault());
    }

    void mailLinkCarriesTheSubject()
    {
        // The mail link repeats the contact address, so a new address has to be put into both
        // constants.
        QCOMPARE(QLatin1String(about::kMailLink), QLatin1String("mailto:") +
                                                      QLatin1String(about::kContactAddress) +
                                                      QLatin1String("?subject=Marjolet"));
        QVERIFY(qstrlen(about::kMailLink) <= 79);
        QVERIFY(qstrlen(about::kWebPage) <= 79);
    }

    void clickingALinkOpensItAndTheBoxStaysOpen()
    {
        open();
        QTest::mouseClick(child<QLabel>("Label1"), Qt::LeftButton);
        QCOMPARE(opened, QStringList({QLatin1String(about::kMailLink)}));
        QVERIFY(box->isVisible());
        QTest::mouseClick(child<QLabel>("Label2"), Qt::LeftButton);
        QCOMPARE(opened,
                 QStringList({QLatin1String(about::kMailLink), QLatin1String(about::kWebPage)}));
        QVERIFY(box->isVisible());
        // Only the left button opens a link: the count stays at the two links opened above.
        QTest::mouseClick(child<QLabel>("Label2"), Qt::RightButton);
        QCOMPARE(opened.size(), 2);
    }

    // Tab takes the focus from OK to each link in turn, which shows it and opens with Enter or
    // Space; the box stays open, and back on OK Enter closes it. A click on a link leaves the
    // focus on OK.
    void theKeyboardReachesAndOpensEachLink()
    {
        open();
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        auto* ok = child<QPushButton>("OKButton");
        auto* mail = child<QLabel>("Label1");
        auto* web = child<QLabel>("Label2");
        const QString mailLink = QLatin1String(about::kMailLink);
        const QString webLink = QLatin1String(about::kWebPage);
        QCOMPARE(QApplication::focusWidget(), ok);
        // The picture of the link without focus is the baseline: with focus the link has to differ
        // from it, and once the focus has moved on it has to match it again exactly.
        const QImage unfocused = mail->grab().toImage();

        QTest::mouseClick(mail, Qt::LeftButton);
        QCOMPARE(opened, QStringList({mailLink}));
        QCOMPARE(QApplication::focusWidget(), ok);

        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), mail);
        QVERIFY(mail->grab().toImage() != unfocused); // the focus frame
        QTest::keyClick(mail, Qt::Key_Return);
        QCOMPARE(opened, QStringList({mailLink, mailLink}));
        QVERIFY(box->isVisible());

        QTest::keyClick(mail, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), web);
        QCOMPARE(mail->grab().toImage(), unfocused);
        QTest::keyClick(web, Qt::Key_Space);
        // Key_Enter with the keypad modifier is the numeric keypad's key, apart from the
        // Key_Return used on the mail link. With Space before it, the web link is opened twice,
        // which brings the list to four.
        QTest::keyClick(web, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(opened, QStringList({mailLink, mailLink, webLink, webLink}));
        QVERIFY(box->isVisible());

        QTest::keyClick(web, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(!box->isVisible());
        // Still four: Return on OK closed the box without opening a link as well.
        QCOMPARE(opened.size(), 4);

        // Closed from its title bar with a link focused, the box starts on OK when it shows again.
        box->show();
        // Closing hides the box without destroying it, so ok, mail and web stay valid through all
        // its showings.
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), mail);
        box->close();
        box->show();
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QCOMPARE(opened.size(), 4);
    }

    // A screen reader finds each link as a link named by its address, and pressing it opens
    // the link as a click does.
    void aScreenReaderPressesTheLinks()
    {
        open();
        const struct
        {
            const char* label;
            const char* shown;
            const char* link;
        } links[] = {{"Label1", about::kContactAddress, about::kMailLink},
                     {"Label2", about::kWebPage, about::kWebPage}};
        // The two rows differ in kind: the mail link shows the bare address but opens the longer
        // mailto link, while the web link shows exactly what it opens.
        for (const auto& l : links) {
            QAccessibleInterface* link =
                QAccessible::queryAccessibleInterface(child<QLabel>(l.label));
            QVERIFY(link);
            QCOMPARE(link->role(), QAccessible::Link);
            QCOMPARE(link->text(QAccessible::Name), QLatin1String(l.shown));
            QVERIFY(link->state().focusable);
            QVERIFY(link->actionInterface());
            // Emptied for each row, so that the comparison below sees this press alone.
            opened.clear();
            link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(opened, QStringList({QLatin1String(l.link)}));
        }
        QVERIFY(box->isVisible());
    }

    void linksGoToTheDesktopServices()
    {
        // The box as the program has it, without the test opener.
        box = std::make_unique<TAboutBox>();
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "recordDesktop");
        // The scheme is read from the page's own address, so the handler still catches the link if
        // that address changes to another scheme.
        const QString scheme = QUrl(QLatin1String(about::kWebPage)).scheme();
        QDesktopServices::setUrlHandler(scheme, this, "recordDesktop");
        box->Label1Click();
        box->Label2Click();
        // The handlers serve the whole process and point at this object. They are removed before
        // the comparisons, since a failed one would return early and leave them in place.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(desktop.size(), 2);
        QCOMPARE(desktop.at(0).toString(), QLatin1String(about::kMailLink));
        QCOMPARE(desktop.at(0).scheme(), QStringLiteral("mailto"));
        QCOMPARE(desktop.at(0).query(), QStringLiteral("subject=Marjolet"));
        QCOMPARE(desktop.at(1).toString(), QLatin1String(about::kWebPage));
    }

    void enterClosesEscapeDoesNot()
    {
        open();
        // QDialog rejects itself on Escape by default, so the box has to hold that back. The key
        // is sent first to the widget with the focus, then to the box itself, to cover both ways
        // it can arrive.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : box.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(box->isVisible());
        QTest::keyClick(box.get(), Qt::Key_Escape);
        QVERIFY(box->isVisible());
        QTest::keyClick(box.get(), Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(QDialog::Accepted));

        box->show();
        QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);
        QVERIFY(!box->isVisible());
    }

    void execReturnsOnOk()
    {
        box = std::make_unique<TAboutBox>();
        // Arranged before exec, which does not return until the box closes.
        whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Enter); });
        QCOMPARE(box->exec(), int(QDialog::Accepted));
    }

    void tooltipsFollowTheProgramsSwitch_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tip");
        QTest::newRow("mail") << "Label1"
                              << "Click here to E-Mail me!";
        QTest::newRow("web") << "Label2"
                             << "Click here to visit my homepage!";
        QTest::newRow("OK") << "OKButton"
                            << "Click here to continue";
    }

    void tooltipsFollowTheProgramsSwitch()
    {
        QFETCH(QString, control);
        QFETCH(QString, tip);
        open();
        // Looked up as a plain QWidget, since the rows name both labels and a button.
        QWidget* w = box->findChild<QWidget*>(control);
        QVERIFY(w);
        QCOMPARE(tooltipOf(w), tip);
        // Switched off and on again while the same box stays open, which shows that the switch is
        // consulted at each tooltip and not just when the box is built.
        platform::hints::setEnabled(false);
        QCOMPARE(tooltipOf(w), QString());
        platform::hints::setEnabled(true);
        QCOMPARE(tooltipOf(w), tip);
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
