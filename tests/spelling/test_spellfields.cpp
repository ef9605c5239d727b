// The recipe window's five fields check their spelling as they are typed into: unknown words
// underlined, corrections and the spelling items in each field's context menu above its own
// items, what a screen reader is told of the words underlined, and nothing of it with no
// dictionary installed.

#include "Fixture.h"
#include "Nobody.h"
#include "SpellingTests.h"

#include "platform/AccessibleRoles.h"
#include "platform/FieldEdit.h"
#include "platform/Memo.h"
#include "spelling/MemoSpelling.h"
#include "spelling/Speller.h"
#include "spelling/WindowSpelling.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>

using namespace spellingtest;

namespace {

QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions())
        out << a->text();
    return out;
}

// The menu a right click on the memo's character at `position` opens.
QMenu* rightClick(QPlainTextEdit& memo, int position)
{
    QTextCursor c(memo.document());
    c.setPosition(position);
    const QPoint at = memo.cursorRect(c).center() + QPoint(1, 0);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, memo.viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo.viewport(), &e);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The menu the keyboard's menu key opens on a field.
QMenu* menuKey(QWidget& field)
{
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(4, 4), field.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&field, &e);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* item(QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// The standard items of a field's menu, as the field makes them.
QStringList standardItems(QWidget& field)
{
    std::unique_ptr<QMenu> menu;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&field))
        menu.reset(memo->createStandardContextMenu());
    else
        menu.reset(qobject_cast<QLineEdit*>(&field)->createStandardContextMenu());
    return texts(*menu);
}

// The field's text as a screen reader reads it, run by run of text attributes: "[RUN|ATTRIBUTES]"
// where the run has attributes.
QStringList readerRuns(QWidget* field)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
    QAccessibleTextInterface* t = a ? a->textInterface() : nullptr;
    if (!t)
        return {QStringLiteral("no text to read")};
    QStringList runs;
    for (int offset = 0; offset < t->characterCount();) {
        int start = -1, end = -1;
        const QString attributes = t->attributes(offset, &start, &end);
        if (start > offset || end <= offset)
            return runs
                   << QStringLiteral("a run from %1 to %2 at %3").arg(start).arg(end).arg(offset);
        const QString text = t->text(offset, end);
        runs << (attributes.isEmpty() ? text : u'[' + text + u'|' + attributes + u']');
        offset = end;
    }
    return runs;
}

bool checked(const TMDIChild& w)
{
    for (auto* s : w.findChildren<spelling::MemoSpelling*>()) {
        if (s->pending())
            return false;
    }
    return true;
}

struct SpellFixture
{
    QTemporaryDir dictionaries;
    MainFixture m;
    SpellFixture()
    {
        writeDictionary(dictionaries.path(), QStringLiteral("en_GB"), kEnglish);
        m.form->documents().speller().setFolders({dictionaries.path()});
        m.show();
    }
    TMDIChild* recipe(const recipe::RecipeFields& f)
    {
        TMDIChild* w = m.newRecipe(f);
        // Every line checked, in slices on the event loop.
        if (w && !QTest::qWaitFor([w] { return checked(*w); }))
            return nullptr;
        return w;
    }
};

} // namespace

class TestSpellFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::installAccessibleRoles(); }

    void memosUnderlineUnknownWordsAndTheTypedLineAtOnce()
    {
        SpellFixture f;
        TMDIChild* w = f.recipe({.ingredients = QStringLiteral("Tomatos\r\nsalt and watter, 250g"),
                                 .directions = QStringLiteral("Boil the tea")});
        QVERIFY(w);
        using Lines = QList<QList<std::pair<int, int>>>;
        QCOMPARE(underlines(*w->Memo1), Lines({{{0, 7}}, {{9, 6}}}));
        QCOMPARE(underlines(*w->Memo2), Lines({{}}));
        // The line typed in shows its unknown word as the key is let go, not a moment later.
        w->Memo2->setFocus();
        w->Memo2->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->Memo2, QStringLiteral(" in a pott"));
        QCOMPARE(underlines(*w->Memo2), Lines({{{18, 4}}}));
        QTest::keyClick(w->Memo2, Qt::Key_Backspace);
        QCOMPARE(underlines(*w->Memo2), Lines({{}}));
        // The underlines are formats of the view: the text is what was typed, to the letter.
        QCOMPARE(w->Memo2->text(), QStringLiteral("Boil the tea in a pot"));
        QCOMPARE(w->Memo1->text(), QStringLiteral("Tomatos\r\nsalt and watter, 250g"));
    }

    // One-line fields draw the red wave under their unknown word and nowhere else; their text,
    // caret and undo are the field's own.
    void fieldsUnderlineTheirUnknownWords()
    {
        SpellFixture f;
        TMDIChild* w = f.recipe(
            {.name = QStringLiteral("Green sallad"), .from = QStringLiteral("The pot of tea")});
        QVERIFY(w);
        const auto [left, right] = textColumns(*w->Edit2, 6, 12);
        QTRY_VERIFY(!redColumns(*w->Edit2).isEmpty());
        const QList<int> red = redColumns(*w->Edit2);
        QVERIFY2(red.first() >= left && red.last() <= right,
                 qPrintable(QStringLiteral("red from %1 to %2, the word from %3 to %4")
                                .arg(red.first())
                                .arg(red.last())
                                .arg(left)
                                .arg(right)));
        QCOMPARE(redColumns(*w->Edit3), QList<int>());
        QCOMPARE(w->Edit2->text(), QStringLiteral("Green sallad"));

        // Typing the word right takes the wave away; Undo brings the word and its wave back.
        w->Edit2->setFocus();
        w->Edit2->setCursorPosition(10);
        QTest::keyClick(w->Edit2, Qt::Key_Backspace);
        QCOMPARE(w->Edit2->text(), QStringLiteral("Green salad"));
        QCOMPARE(w->Edit2->cursorPosition(), 9);
        QCOMPARE(redColumns(*w->Edit2), QList<int>());
        w->Edit2->undo();
        QCOMPARE(w->Edit2->text(), QStringLiteral("Green sallad"));
        QVERIFY(!redColumns(*w->Edit2).isEmpty());
    }

    // A screen reader finds each word underlined marked "invalid:spelling" in the memo's and the
    // field's text, and nothing else marked; a word typed right loses its mark, one typed wrong
    // has it as the key is let go.
    void aScreenReaderIsToldTheUnknownWords()
    {
        SpellFixture f;
        TMDIChild* w = f.recipe({.name = QStringLiteral("Green sallad"),
                                 .ingredients = QStringLiteral("Tomatos\r\nsalt and watter, 250g"),
                                 .from = QStringLiteral("The pot of tea")});
        QVERIFY(w);
        QCOMPARE(readerRuns(w->Memo1),
                 QStringList({"[Tomatos|invalid:spelling;]", "\n", "salt and ",
                              "[watter|invalid:spelling;]", ", 250g"}));
        QCOMPARE(readerRuns(w->Edit2), QStringList({"Green ", "[sallad|invalid:spelling;]"}));
        QCOMPARE(readerRuns(w->Edit3), QStringList({"The pot of tea"}));
        QCOMPARE(readerRuns(w->Memo2), QStringList());

        // Asked at the caret, just after the word typed last, the reader hears of that word.
        QAccessibleTextInterface* name =
            QAccessible::queryAccessibleInterface(w->Edit2)->textInterface();
        w->Edit2->setFocus();
        w->Edit2->end(false);
        int start = -1, end = -1;
        QCOMPARE(name->attributes(-2, &start, &end), QStringLiteral("invalid:spelling;"));
        QCOMPARE(std::pair(start, end), std::pair(6, 12));
        // Where the word is on the screen, for a magnifier to follow: its first letter where the
        // field draws it, and the point there is that letter again.
        const QRect letter = name->characterRect(6);
        const int x = w->Edit2->mapFromGlobal(letter.topLeft()).x();
        const auto [left, right] = textColumns(*w->Edit2, 6, 12);
        QVERIFY2(x >= left && x <= left + 6 && letter.width() > 0,
                 qPrintable(QStringLiteral("the letter at %1, the word from %2").arg(x).arg(left)));
        QCOMPARE(name->offsetAtPoint(letter.center()), 6);
        QAccessibleTextInterface* memo =
            QAccessible::queryAccessibleInterface(w->Memo1)->textInterface();
        QCOMPARE(memo->offsetAtPoint(memo->characterRect(17).center()), 17);

        w->Edit2->setCursorPosition(10);
        QTest::keyClick(w->Edit2, Qt::Key_Backspace);
        QCOMPARE(readerRuns(w->Edit2), QStringList({"Green salad"}));
        w->Memo1->setFocus();
        w->Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->Memo1, QStringLiteral(" in a pott"));
        QCOMPARE(readerRuns(w->Memo1), QStringList({"[Tomatos|invalid:spelling;]", "\n",
                                                    "salt and ", "[watter|invalid:spelling;]",
                                                    ", 250g in a ", "[pott|invalid:spelling;]"}));
        // The text itself reads as typed.
        QCOMPARE(QAccessible::queryAccessibleInterface(w->Memo1)->text(QAccessible::Value),
                 QStringLiteral("Tomatos\nsalt and watter, 250g in a pott"));
    }

    // A right click on an unknown word: its suggestions, "Add to Dictionary" and "Ignore"
    // above the memo's own items, which stay as they are; a suggestion replaces the word as one
    // undo step.
    void memoMenuCorrectsTheWordUnderTheMouse()
    {
        SpellFixture f;
        TMDIChild* w = f.recipe({.ingredients = QStringLiteral("2 cups of watter\r\nmint")});
        QVERIFY(w);
        w->Memo1->setFocus();
        const QStringList standard = standardItems(*w->Memo1);
        QMenu* menu = rightClick(*w->Memo1, 12);
        QVERIFY(menu);
        QStringList expected = {"water", "", "&Add to Dictionary", "&Ignore", "&Language", ""};
        QCOMPARE(texts(*menu), expected + standard);
        item(*menu, "water")->trigger();
        menu->close();
        QCOMPARE(w->Memo1->text(), QStringLiteral("2 cups of water\r\nmint"));
        QTRY_COMPARE(underlines(*w->Memo1), (QList<QList<std::pair<int, int>>>{{}, {}}));
        w->Memo1->undo();
        QCOMPARE(w->Memo1->text(), QStringLiteral("2 cups of watter\r\nmint"));

        // On a known word, only the language is offered above the memo's items.
        menu = rightClick(*w->Memo1, 20);
        QVERIFY(menu);
        QCOMPARE(texts(*menu), QStringList({"&Language", ""}) + standard);
        menu->close();
    }

    // The menu key on a field offers the word at the caret; Ignore takes the underline away in
    // every window until the program ends, and writes nothing.
    void fieldMenuIgnoresTheWordEverywhere()
    {
        SpellFixture f;
        TMDIChild* first = f.recipe({.name = QStringLiteral("Tea sallad")});
        TMDIChild* second = f.recipe({.ingredients = QStringLiteral("sallad leaves")});
        QVERIFY(first && second);
        QCOMPARE(underlines(*second->Memo1), (QList<QList<std::pair<int, int>>>{{{0, 6}}}));
        f.m.form->documents().bringToFront(first);
        first->Edit2->setFocus();
        first->Edit2->setCursorPosition(6);
        QVERIFY(!redColumns(*first->Edit2).isEmpty());
        const QStringList standard = standardItems(*first->Edit2);
        QMenu* menu = menuKey(*first->Edit2);
        QVERIFY(menu);
        QCOMPARE(texts(*menu), QStringList({"salad", "salt", "", "&Add to Dictionary", "&Ignore",
                                            "&Language", ""}) +
                                   standard);
        item(*menu, "&Ignore")->trigger();
        menu->close();
        QCOMPARE(first->Edit2->text(), QStringLiteral("Tea sallad"));
        QCOMPARE(redColumns(*first->Edit2), QList<int>());
        QTRY_COMPARE(underlines(*second->Memo1), (QList<QList<std::pair<int, int>>>{{}}));
        QVERIFY(!QFile::exists(f.m.dir.file("personal.dic")));
    }

    // The language follows the recipe's text until one is chosen in the Language submenu, which
    // shows which is in use; "Automatic" follows the text again, and so does a window typed into.
    void languageFollowsTheTextOrTheChoice()
    {
        SpellFixture f;
        writeDictionary(f.dictionaries.path(), QStringLiteral("fr_FR"), kFrench);
        f.m.form->documents().speller().setFolders({f.dictionaries.path()});
        TMDIChild* w = f.recipe({.name = QStringLiteral("Salade verte"),
                                 .ingredients = QStringLiteral("tomates\r\nsel et eau\r\nmint")});
        QVERIFY(w);
        using Lines = QList<QList<std::pair<int, int>>>;
        QCOMPARE(underlines(*w->Memo1), Lines({{}, {}, {{0, 4}}}));
        QCOMPARE(redColumns(*w->Edit2), QList<int>());

        const auto languageMenu = [&](QMenu& menu) {
            QMenu* sub = item(menu, "&Language")->menu();
            QStringList out;
            for (const QAction* a : sub->actions())
                out << (a->isChecked() ? "* " : "  ") + a->text();
            return std::pair{sub, out};
        };
        w->Memo1->setFocus();
        QMenu* menu = rightClick(*w->Memo1, 22);
        QVERIFY(menu);
        auto [sub, shown] = languageMenu(*menu);
        QCOMPARE(shown, QStringList({"* Automatic (French (France))", "  ",
                                     "  English (United Kingdom)", "  French (France)"}));
        item(*sub, "English (United Kingdom)")->trigger();
        menu->close();
        QTRY_COMPARE(underlines(*w->Memo1), Lines({{{0, 7}}, {{0, 3}, {4, 2}, {7, 3}}, {}}));
        QVERIFY(!redColumns(*w->Edit2).isEmpty());

        // A change of text does not change a language the user chose.
        w->Memo1->setText(QStringLiteral("une tasse de thé"));
        QTRY_COMPARE(underlines(*w->Memo1), Lines({{{0, 3}, {4, 5}, {10, 2}, {13, 3}}}));
        menu = rightClick(*w->Memo1, 1);
        QVERIFY(menu);
        std::tie(sub, shown) = languageMenu(*menu);
        QCOMPARE(shown, QStringList({"  Automatic (French (France))", "  ",
                                     "* English (United Kingdom)", "  French (France)"}));
        item(*sub, "Automatic (French (France))")->trigger();
        menu->close();
        QTRY_COMPARE(underlines(*w->Memo1), Lines({{}}));

        // A new window typed into in English turns to English a moment after the typing.
        TMDIChild* typed = f.recipe({});
        QVERIFY(typed);
        typed->Memo2->setFocus();
        QTest::keyClicks(typed->Memo2, QStringLiteral("boil the water and the mint in a pot"));
        QTRY_COMPARE(underlines(*typed->Memo2), Lines({{}}));
    }

    // Add to Dictionary writes the word to personal.dic beside mjl.ini and takes its underline
    // away in every window; a file that cannot be written says why, and the word stays accepted
    // until the program ends.
    void addToDictionaryKeepsTheWord()
    {
        SpellFixture f;
        TMDIChild* w = f.recipe({.ingredients = QStringLiteral("Marjolet tea")});
        TMDIChild* other = f.recipe({.name = QStringLiteral("Marjolet mint")});
        QVERIFY(w && other);
        QVERIFY(!redColumns(*other->Edit2).isEmpty());
        f.m.form->documents().bringToFront(w);
        w->Memo1->setFocus();
        QMenu* menu = rightClick(*w->Memo1, 3);
        QVERIFY(menu);
        item(*menu, "&Add to Dictionary")->trigger();
        menu->close();
        QCOMPARE(readBytes(f.m.dir.file("personal.dic")), QByteArray("\xEF\xBB\xBFMarjolet\r\n"));
        QTRY_COMPARE(underlines(*w->Memo1), (QList<QList<std::pair<int, int>>>{{}}));
        QCOMPARE(redColumns(*other->Edit2), QList<int>());
        QCOMPARE(w->Memo1->text(), QStringLiteral("Marjolet tea"));

        QVERIFY(QFile::remove(f.m.dir.file("personal.dic")));
        QVERIFY(QDir().mkdir(f.m.dir.file("personal.dic")));
        w->Memo1->setText(QStringLiteral("Sallad tea"));
        QTRY_COMPARE(underlines(*w->Memo1), (QList<QList<std::pair<int, int>>>{{{0, 6}}}));
        menu = rightClick(*w->Memo1, 3);
        QVERIFY(menu);
        f.m.dialogs.answer(platform::Answer::Ok);
        item(*menu, "&Add to Dictionary")->trigger();
        menu->close();
        QCOMPARE(f.m.dialogs.messages(),
                 QStringList({"Error: The word could not be added to the personal dictionary "
                              "(Is a directory)."}));
        QTRY_COMPARE(underlines(*w->Memo1), (QList<QList<std::pair<int, int>>>{{}}));
    }

    // Run as an ordinary user, whom the permission bits bind: with mjl.ini's folder closed to
    // writing, the word is not added, the box says why in the system's words, personal.dic keeps
    // its bytes, and the word stays accepted until the program ends.
    void addToDictionaryInAWriteProtectedFolder()
    {
        SpellFixture f;
        const QString personal = f.m.dir.file("personal.dic");
        const QByteArray before("\xEF\xBB\xBFzeste\r\n");
        writeBytes(personal, before);
        setOwner(personal, 65534);
        setOwner(f.m.dir.path(), 65534);
        setMode(f.m.dir.path(), 0555);
        TMDIChild* w = f.recipe({.ingredients = QStringLiteral("Sallad tea")});
        QVERIFY(w);
        QCOMPARE(underlines(*w->Memo1), (QList<QList<std::pair<int, int>>>{{{0, 6}}}));
        f.m.dialogs.answer(platform::Answer::Ok);
        {
            AsNobody nobody;
            QVERIFY(nobody.ok());
            QMenu* menu = rightClick(*w->Memo1, 3);
            QVERIFY(menu);
            item(*menu, "&Add to Dictionary")->trigger();
            menu->close();
        }
        setMode(f.m.dir.path(), 0700);
        QCOMPARE(f.m.dialogs.messages(),
                 QStringList({"Error: The word could not be added to the personal dictionary "
                              "(Permission denied)."}));
        QCOMPARE(readBytes(personal), before);
        QTRY_COMPARE(underlines(*w->Memo1), (QList<QList<std::pair<int, int>>>{{}}));
    }

    // Checking is no edit: while the lines of a long recipe are checked, a word is ignored or
    // the language changes, the window hears of no change to its text (nor does the recovery of
    // unsaved recipes, which listens), and Undo has nothing to take back; nor when it closes.
    void checkingIsNoEdit()
    {
        SpellFixture f;
        writeDictionary(f.dictionaries.path(), QStringLiteral("fr_FR"), kFrench);
        f.m.form->documents().speller().setFolders({f.dictionaries.path()});
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("boil the watter %1 and the tomatos").arg(i);
        TMDIChild* w = f.m.newRecipe(
            {.name = QStringLiteral("Sallad"), .directions = lines.join(QStringLiteral("\r\n"))});
        QVERIFY(w);
        QSignalSpy edited(w, &TMDIChild::edited);
        QTRY_VERIFY(checked(*w));
        QCOMPARE(underlines(*w->Memo2).last(), (QList<std::pair<int, int>>{{9, 6}, {29, 7}}));
        f.m.form->documents().speller().ignore(QStringLiteral("watter"));
        QTRY_VERIFY(checked(*w));
        QCOMPARE(underlines(*w->Memo2).last(), (QList<std::pair<int, int>>{{29, 7}}));
        w->findChild<spelling::WindowSpelling*>()->choose(QStringLiteral("fr_FR"));
        QTRY_VERIFY(checked(*w));
        QCOMPARE(underlines(*w->Memo2).first().size(), 5); // all but the word ignored
        QCOMPARE(edited.size(), 0);
        QVERIFY(!w->Memo2->document()->isUndoAvailable());
        QVERIFY(!w->Edit2->isUndoAvailable());

        // Nor does closing the window, underlines and all.
        QSignalSpy gone(w, &QObject::destroyed);
        w->rememberFields();
        w->frame()->close();
        QTRY_COMPARE(gone.size(), 1);
        QCOMPARE(edited.size(), 0);
    }

    // With no dictionary installed nothing is underlined, and every menu is the field's own.
    void noDictionaryNoUnderlinesAndTheFieldsOwnMenus()
    {
        QTemporaryDir none;
        MainFixture m;
        m.form->documents().speller().setFolders({none.path()});
        m.show();
        TMDIChild* w = m.newRecipe({.name = QStringLiteral("Sallad"),
                                    .ingredients = QStringLiteral("watter\r\nxyzzy"),
                                    .directions = QStringLiteral("Boyl")});
        QVERIFY(w);
        QVERIFY(checked(*w));
        QTest::keyClicks(w->Memo2, QStringLiteral(" qwrt"));
        using Lines = QList<QList<std::pair<int, int>>>;
        QCOMPARE(underlines(*w->Memo1), Lines({{}, {}}));
        QCOMPARE(underlines(*w->Memo2), Lines({{}}));
        QCOMPARE(redColumns(*w->Edit2), QList<int>());
        w->Memo1->setFocus();
        const QStringList memoItems = standardItems(*w->Memo1);
        QMenu* menu = rightClick(*w->Memo1, 2);
        QVERIFY(menu);
        QCOMPARE(texts(*menu), memoItems);
        menu->close();
        w->Edit2->setFocus();
        const QStringList fieldItems = standardItems(*w->Edit2);
        menu = menuKey(*w->Edit2);
        QVERIFY(menu);
        QCOMPARE(texts(*menu), fieldItems);
        menu->close();
    }
};

QTEST_MAIN(TestSpellFields)
#include "test_spellfields.moc"
