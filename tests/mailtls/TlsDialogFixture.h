#pragma once
// The mail dialog with a program directory and scripted boxes of its own, and the steps a
// person takes in it for a secured send: the server settings chosen in their dialog, the
// password typed at its question, a look at the window of a send under way.

#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "mail/MailSnapshot.h"
#include "mail/mail1.h"
#include "platform/FieldEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// While it lives, looks at the active modal window every few milliseconds and hands it to
// `look`, until `look` returns true.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<bool(QWidget*)> look) : look_(std::move(look))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && look_(modal))
                timer_.stop();
        });
        timer_.start(10);
    }

private:
    std::function<bool(QWidget*)> look_;
    QTimer timer_;
};

inline QPushButton* okButton(QWidget* dialog)
{
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

struct TlsDialogFixture
{
    TlsDialogFixture() : dialog(std::make_unique<Tmail>(dialogs, snapshot))
    {
        snapshot = {.date = QStringLiteral("3 Feb 2001"),
                    .name = QStringLiteral("Tea"),
                    .ingredients = QStringLiteral("Water"),
                    .directions = QStringLiteral("Boil.\r\n.\r\nPour."),
                    .from = QStringLiteral("Gran")};
        mail::SmtpOptions options;
        options.now = [] { return std::time_t(981191100); }; // 2001-02-03 09:05 UTC
        options.uniquePart = [] { return QByteArray("0123456789abcdef0123456789abcdef"); };
        options.replyTimeout = std::chrono::seconds(20);
        dialog->setSmtpOptionsForTesting(options);
        dialog->show();
        // Painted once, as the program's windows are long before any send: painting starts the
        // threads Qt's raster engine keeps for large fills, with descriptors of Qt's own.
        paintAWindow();
    }

    QPushButton* button(int n) const
    {
        return dialog->findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
    }

    // Types the server, both addresses and both names.
    void fill(const QString& server)
    {
        const QString values[] = {server, QStringLiteral("cook@example.org"),
                                  QStringLiteral("friend@example.net"), QStringLiteral("Ann Cook"),
                                  QStringLiteral("Bob Friend")};
        for (int i = 0; i < 5; ++i) {
            auto* edit =
                dialog->findChild<platform::FieldEdit*>(QStringLiteral("Edit%1").arg(i + 1));
            edit->clear();
            typeText(edit, values[i]);
        }
    }

    // Opens "Server Settings...", chooses as a person does and presses OK.
    void chooseSettings(const QString& security, int port, bool password, const QString& user)
    {
        bool seen = false;
        ModalWatch watch([&](QWidget* modal) {
            seen = true;
            modal->findChild<QComboBox*>(QStringLiteral("Security"))->setCurrentText(security);
            auto* portBox = modal->findChild<QSpinBox*>(QStringLiteral("Port"));
            portBox->selectAll();
            QTest::keyClicks(portBox, QString::number(port));
            portBox->interpretText();
            modal->findChild<QComboBox*>(QStringLiteral("Authentication"))
                ->setCurrentText(password ? QStringLiteral("Password") : QStringLiteral("None"));
            auto* userName = modal->findChild<QLineEdit*>(QStringLiteral("UserName"));
            userName->clear();
            typeText(userName, user);
            okButton(modal)->click();
            return true;
        });
        QTest::mouseClick(button(3), Qt::LeftButton);
        QVERIFY(seen);
    }

    // Clicks Send; each question for the password is answered from `passwords` in turn (with
    // "Remember in the keyring" as `remember` says) and its prompt kept in `prompts`.
    bool send(const QStringList& passwords = {}, bool remember = false)
    {
        int answered = 0;
        ModalWatch watch([&](QWidget* modal) {
            if (modal->objectName() != QLatin1String("password"))
                return false;
            prompts << modal->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
            if (answered >= passwords.size()) {
                static_cast<QDialog*>(modal)->reject();
                return true;
            }
            typeText(modal->findChild<QLineEdit*>(QStringLiteral("Password")),
                     passwords[answered++]);
            if (remember)
                modal->findChild<QCheckBox*>(QStringLiteral("Remember"))->click();
            okButton(modal)->click();
            return true;
        });
        QTest::mouseClick(button(1), Qt::LeftButton);
        return !dialog->isVisible();
    }

    TestProgramDir dir;
    ScriptedDialogs dialogs;
    mail::MailSnapshot snapshot;
    std::unique_ptr<Tmail> dialog;
    QStringList prompts;
};

// What the fixture's recipe becomes at the server, transparency periods removed.
inline const QByteArray kStoredRecipe = "Date: 3 Feb 2001 09:05 +0000\r\n"
                                        "From: Ann Cook <cook@example.org>\r\n"
                                        "To: Bob Friend <friend@example.net>\r\n"
                                        "Subject: Recipe from Marjolet\r\n"
                                        "Message-ID: <0123456789abcdef0123456789abcdef@"
                                        "example.org>\r\n"
                                        "X-Origin: Message created by Nimbra mail system\r\n"
                                        "\r\n"
                                        "\r\n"
                                        "Recipe from Marjolet\r\n"
                                        "Tea (3 Feb 2001) from Gran\r\n"
                                        "Ingredients:\r\n"
                                        "Water\r\n"
                                        "Directions:\r\n"
                                        "Boil.\r\n"
                                        ".\r\n"
                                        "Pour.\r\n";

// Whether `secret` is in any file under `folder`.
inline bool foundInFiles(const QString& folder, const QByteArray& secret)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(secret))
            return true;
    }
    return false;
}
