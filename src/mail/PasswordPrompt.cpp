#include "mail/PasswordPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mail {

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
    if (result != QDialog::Accepted)
        return std::nullopt;
    return PasswordAnswer{edit->text(), remember->isChecked()};
}

} // namespace mail
