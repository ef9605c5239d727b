#pragma once
// The mail dialog with a program directory and scripted boxes of its own, and the recipe the
// scripted tests send.

#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "mail/MailSnapshot.h"
#include "mail/mail1.h"
#include "platform/FieldEdit.h"
#include "platform/Memo.h"

#include <QPushButton>
#include <memory>

struct DialogFixture
{
    // The dialog is painted once, as the program's windows are long before any send: painting
    // starts the threads Qt's raster engine keeps for large fills, and with them descriptors
    // that are Qt's own, not the sender's.
    DialogFixture() : dialog(std::make_unique<Tmail>(dialogs, snapshot)) { paintAWindow(); }

    platform::FieldEdit* edit(int n) const
    {
        return dialog->findChild<platform::FieldEdit*>(QStringLiteral("Edit%1").arg(n));
    }
    platform::Memo* memo() const { return dialog->findChild<platform::Memo*>("Memo1"); }
    // The five one-line fields, server first.
    QStringList edits() const
    {
        QStringList texts;
        for (int n = 1; n <= 5; ++n)
            texts << edit(n)->text();
        return texts;
    }
    void setEdits(const QString& text) const
    {
        for (int n = 1; n <= 5; ++n)
            edit(n)->setText(text);
    }
    QPushButton* button(int n) const
    {
        return dialog->findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
    }

    // Types the server, both addresses and both names.
    void fill(const QString& server, const QString& from = QStringLiteral("cook@example.org"),
              const QString& to = QStringLiteral("friend@example.net"),
              const QString& fromName = QStringLiteral("Ann Cook"),
              const QString& toName = QStringLiteral("Bob Friend"))
    {
        const QString values[] = {server, from, to, fromName, toName};
        for (int i = 0; i < 5; ++i) {
            edit(i + 1)->clear();
            typeText(edit(i + 1), values[i]);
        }
    }

    TestProgramDir dir;
    ScriptedDialogs dialogs;
    mail::MailSnapshot snapshot;
    std::unique_ptr<Tmail> dialog;
};

// The message the scripted tests send.
inline mail::MailSnapshot pancakes()
{
    return {.date = QStringLiteral("3 Feb 2001"),
            .name = QStringLiteral("Pancakes"),
            .ingredients = QStringLiteral("Flour\r\nMilk"),
            .directions = QStringLiteral("Mix.\r\n.\r\nBake."),
            .from = QStringLiteral("Grandma")};
}
