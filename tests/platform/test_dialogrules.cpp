// The dialogs' conventions: centred at every showing, Escape kept from closing, no default button.

#include "platform/DialogRules.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using platform::DialogRule;
using platform::DialogRules;

// Each test, and each row of keys_data(), gets a fresh dialog from make() and then acts on it as a
// user would.
class TestDialogRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<QDialog> dialog;
    // The dialog owns both controls as their parent, so these pointers hold only from make() until
    // cleanup() or the next make().
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    int pressed = 0;

    // A dialog as the program's are made: its controls first, then its rules.
    void make(std::optional<DialogRules> rules)
    {
        dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        edit = new QLineEdit(dialog.get());
        button = new QPushButton(QStringLiteral("Send"), dialog.get());
        layout->addWidget(edit);
        layout->addWidget(button);
        dialog->resize(300, 120);
        pressed = 0;
        connect(button, &QPushButton::clicked, this, [this] { ++pressed; });
        if (rules)
            platform::applyDialogRules(*dialog, *rules);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Enter must come from the field, not from a focused button, so that only a default button
        // could answer it.
        edit->setFocus();
    }

    QPoint centred() const
    {
        // QRect::center() rounds down: a 300 by 120 dialog has its centre at (149, 59), so in an
        // 800 by 600 area starting at (0, 0), with its centre at (399, 299), the expected place is
        // (250, 240).
        return dialog->screen()->availableGeometry().center() - dialog->rect().center();
    }

private slots:
    void cleanup() { dialog.reset(); }

    void centredAtEveryShowing()
    {
        make(DialogRule::CentredOnScreen);
        QCOMPARE(dialog->pos(), centred());
        dialog->hide();
        dialog->move(5, 7); // where the user left it
        dialog->show();
        QCOMPARE(dialog->pos(), centred());
    }

    void keys_data()
    {
        QTest::addColumn<int>("rules");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("pressed");
        const int none = 0;
        const int escape = int(DialogRule::EscapeStaysOpen);
        const int noDefault = int(DialogRule::NoDefaultButton);
        QTest::newRow("Escape closes a plain dialog") << none << int(Qt::Key_Escape) << false << 0;
        QTest::newRow("Escape kept from closing") << escape << int(Qt::Key_Escape) << true << 0;
        // The dialog stays open here because the button's click is connected to nothing but the
        // counter.
        QTest::newRow("Enter presses the plain dialog's button")
            << none << int(Qt::Key_Return) << true << 1;
        QTest::newRow("Enter presses nothing") << noDefault << int(Qt::Key_Return) << true << 0;
        QTest::newRow("keypad Enter presses nothing")
            << noDefault << int(Qt::Key_Enter) << true << 0;
        QTest::newRow("Escape with only no default button")
            << noDefault << int(Qt::Key_Escape) << false << 0;
    }

    void keys()
    {
        QFETCH(int, rules);
        QFETCH(int, key);
        QFETCH(bool, staysOpen);
        QFETCH(int, pressed);
        // Zero becomes no rules at all, so applyDialogRules() is not called and the plain rows
        // show Qt's own behaviour.
        make(rules ? std::optional<DialogRules>(DialogRules::fromInt(rules)) : std::nullopt);
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(dialog->isVisible(), staysOpen);
        // The fetched column hides the member of the same name, hence this->.
        QCOMPARE(this->pressed, pressed);
        // Both must be off, since QDialog can turn an auto-default button into the default one.
        if (rules & int(DialogRule::NoDefaultButton))
            QVERIFY(!button->isDefault() && !button->autoDefault());
    }
};

QTEST_MAIN(TestDialogRules)
#include "test_dialogrules.moc"
