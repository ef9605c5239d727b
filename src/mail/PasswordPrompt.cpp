#include "mail/PasswordPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mail {
namespace {

// Room for far more than a password: the field's text never moves while the user types, so no
// part of it is left behind in memory given back.
constexpr qsizetype kPasswordRoom = 1024;

} // namespace

std::optional<PasswordAnswer> askPassword(QWidget* parent, const QString& userName,
                                          const QString& server)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("password"));
    dialog.setWindowTitle(QStringLiteral("Mail Server Password"));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label =
        new QLabel(QStringLiteral("Password of %1 at %2:").arg(userName, server), &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("Prompt"));
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("Password"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(int(kPasswordRoom));
    {
        QString room;
        room.reserve(kPasswordRoom);
        edit->setText(room); // the field now holds the only reference to this room
    }
    edit->setMinimumWidth(260);
    label->setBuddy(edit);
    auto* remember = new QCheckBox(QStringLiteral("&Remember in the keyring"), &dialog);
    remember->setObjectName(QStringLiteral("Remember"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(remember);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    edit->setFocus();
    QApplication::setOverrideCursor(Qt::ArrowCursor); // over the busy cursor of the send
    const int result = dialog.exec();
    QApplication::restoreOverrideCursor();
    // The field's text changes hands: once the field holds another, the secret is its only
    // owner and overwrites it when it goes, on every path.
    platform::SecretText password(edit->text());
    edit->setText(QString());
    if (result != QDialog::Accepted)
        return std::nullopt;
    return PasswordAnswer{std::move(password), remember->isChecked()};
}

} // namespace mail
