// The shopping list's E-mail..., as a user works it: the list goes through the mail dialog, its
// sender and its settings, to a real SMTP server (Debian's aiosmtpd) on 127.0.0.1, which receives
// the list's lines, the ticks with them, as the window shows them, under the list's own subject.

#include "Fixture.h"
#include "MessageCheck.h"
#include "RealSmtpServer.h"

#include "mail/mail1.h"
#include "platform/FieldEdit.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

class TestShoppingMail : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    // The list goes out as the list: the subject proposed for it and its own lines after the
    // note. A recipe mailed afterwards still goes out as a recipe, under the recipe's subject.
    void theListArrivesAsShown()
    {
        RealSmtpServer server;
        QVERIFY2(server.port() != 0, "aiosmtpd did not start");
        MainFixture m;
        m.show();
        mail::SmtpOptions options;
        options.port = server.port();
        options.now = [] { return mailcheck::kSent; };
        options.uniquePart = [] { return mailcheck::kUniquePart; };
        options.replyTimeout = std::chrono::seconds(20);
        m.form->listMailDialog().setSmtpOptionsForTesting(options);
        m.form->mailDialog().setSmtpOptionsForTesting(options);

        for (const auto& [name, ingredients] :
             {std::pair{"Soup", "2 onions\r\n200 g butter\r\nsalt"},
              std::pair{"Cake", "1 onion\r\n0.5 kg butter\r\n1 cup milk"}}) {
            m.newRecipe(
                {.name = QString::fromUtf8(name), .ingredients = QString::fromUtf8(ingredients)});
            m.trigger("AddToShoppingList1");
        }
        QWidget* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ShoppingList") && w->isVisible())
                list = w;
        QVERIFY(list);
        auto* items = list->findChild<QListWidget*>(QStringLiteral("Items"));
        QCOMPARE(items->count(), 4);
        items->item(0)->setCheckState(Qt::Checked); // the onions are bought

        // The user fills in the mail dialog but for the subject it proposes, and sends.
        QString proposed;
        bool sent = false;
        const auto fillAndSend = [&] {
            auto* dialog = qobject_cast<Tmail*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const QString values[] = {"127.0.0.1", "ann@example.org", "bob@example.net", "Ann",
                                      "Bob"};
            for (int n = 1; n <= 5; ++n) {
                auto* edit =
                    dialog->findChild<platform::FieldEdit*>(QStringLiteral("Edit%1").arg(n));
                edit->clear();
                typeText(edit, values[n - 1]);
            }
            proposed = dialog->findChild<platform::FieldEdit*>(QStringLiteral("Edit6"))->text();
            auto* note = dialog->findChild<QWidget*>(QStringLiteral("Memo1"));
            QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
            typeText(note, QStringLiteral("For Saturday."));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")),
                              Qt::LeftButton);
            sent = !dialog->isVisible();
        };
        QTimer::singleShot(0, fillAndSend);
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("Mail")), Qt::LeftButton);
        QVERIFY(sent);
        QCOMPARE(proposed, QStringLiteral("Shopping List"));

        // The recipe window still active behind the list.
        sent = false;
        QTimer::singleShot(0, fillAndSend);
        m.trigger("Emailthisrecipetoafriend1");
        QVERIFY(sent);
        QCOMPARE(proposed, QStringLiteral("Recipe from Marjolet"));

        QCOMPARE(m.dialogs.messages(), QStringList());
        QCOMPARE(server.count(), 2);
        const auto header = [](const char* subject) {
            return QByteArray("Date: 3 Feb 2001 09:05 +0000\r\n"
                              "From: Ann <ann@example.org>\r\n"
                              "To: Bob <bob@example.net>\r\n"
                              "Subject: ") +
                   subject +
                   "\r\n"
                   "Message-ID: <0123456789abcdef0123456789abcdef@example.org>\r\n"
                   "X-Origin: Message created by Nimbra mail system\r\n";
        };
        const struct
        {
            const char* subject;
            QByteArrayList body;
        } expected[] = {
            // The note, then the list's lines as the window shows them and Export writes them.
            {"Shopping List",
             {"For Saturday.\r", "[x] 3 onions  (Soup, Cake)\r", "[ ] 700 g butter  (Soup, Cake)\r",
              "[ ] salt  (Soup)\r", "[ ] 1 cup milk  (Cake)\r", ""}},
            {"Recipe from Marjolet",
             {"For Saturday.\r", "Recipe from Marjolet\r", "Cake () from \r", "Ingredients:\r",
              "1 onion\r", "0.5 kg butter\r", "1 cup milk\r", "Directions:\r", "\r", ""}},
        };
        for (int n = 1; n <= 2; ++n) {
            QCOMPARE(server.envelope(n), QByteArray("ann@example.org\nbob@example.net\n"));
            const QByteArray stored = server.stored(n);
            const qsizetype split = stored.indexOf("\r\n\r\n");
            QVERIFY(split > 0);
            QCOMPARE(stored.first(split + 2), header(expected[n - 1].subject));
            QCOMPARE(stored.sliced(split + 4).split('\n'), expected[n - 1].body);
        }
    }
};

QTEST_MAIN(TestShoppingMail)
#include "test_shoppingmail.moc"
