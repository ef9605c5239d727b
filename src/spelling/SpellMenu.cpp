/*
 * Puts the spelling items above whatever the menu already holds: suggestions and the two ways to
 * accept an unknown word when there is one, then the language submenu. The items act later, when
 * triggered, through the callbacks in the choices or on the Speller itself. The Speller must
 * therefore outlive the menu, while the choices may be gone once this returns.
 */
#include "spelling/SpellMenu.h"

#include "platform/IoError.h"
#include "spelling/Speller.h"

#include <QActionGroup>
#include <QMenu>

namespace spelling {
namespace {

QString literal(QString text)
{
    // A menu takes a single ampersand as the mark of a shortcut letter; doubled, it shows as
    // itself.
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void addSpellingItems(QMenu& menu, Speller& speller, const MenuChoices& c)
{
    // New items go before this one, so they keep the order in which they are added. In an empty
    // menu it is null, and Qt then appends.
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    const auto add = [&](const QString& text) {
        auto* a = new QAction(text, &menu);
        menu.insertAction(first, a);
        return a;
    };
    if (!c.unknownWord.isEmpty()) {
        const QStringList suggestions =
            speller.suggestions(c.language, c.unknownWord).mid(0, kMostSuggestions);
        for (const QString& s : suggestions) {
            QAction* a = add(literal(s));
            // The callback and the word are captured by value, because the menu is triggered after
            // the caller's choices have gone out of scope.
            QObject::connect(a, &QAction::triggered, &menu, [f = c.replaceWith, s] { f(s); });
        }
        if (suggestions.isEmpty())
            add(QStringLiteral("No Suggestions"))->setEnabled(false);
        menu.insertSeparator(first);
        QAction* keep = add(QStringLiteral("&Add to Dictionary"));
        QObject::connect(keep, &QAction::triggered, &menu,
                         [&speller, word = c.unknownWord, show = c.showError] {
                             // A failed save is caught here, since an exception must not travel
                             // through Qt's signal delivery.
                             try {
                                 speller.addToPersonal(word);
                             } catch (const platform::IoError& e) {
                                 show(e.text());
                             }
                         });
        QAction* ignore = add(QStringLiteral("&Ignore"));
        QObject::connect(ignore, &QAction::triggered, &menu,
                         [&speller, word = c.unknownWord] { speller.ignore(word); });
    }
    auto* languages = new QMenu(QStringLiteral("&Language"), &menu);
    // An action group is exclusive by default, so checking one language unchecks the one before.
    auto* group = new QActionGroup(languages);
    const auto choice = [&](const QString& text, const QString& language, bool checked) {
        QAction* a = languages->addAction(literal(text));
        a->setCheckable(true);
        a->setChecked(checked);
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, &menu,
                         [f = c.chooseLanguage, language] { f(language); });
    };
    // The empty language passed here is what tells chooseLanguage to follow the text.
    choice(QStringLiteral("Automatic (%1)").arg(Speller::displayName(c.guessed)), QString(),
           c.automatic);
    languages->addSeparator();
    for (const QString& l : speller.languages())
        choice(Speller::displayName(l), l, !c.automatic && l == c.language);
    menu.insertMenu(first, languages);
    if (first)
        menu.insertSeparator(first);
}

} // namespace spelling
