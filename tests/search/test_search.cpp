/*
 * Checks Find, Search Again and Replace over the two memos of a recipe window. The scan is first
 * compared with a naive search on random text; the commands then run on real memos in a shown
 * window, with their boxes answered by a script. A SearchState carries the word and one position
 * per memo from command to command, so a test can run Find, change the text or the window, and see
 * where Search Again goes on. Answers must be queued before the command that asks for them, and
 * the window must be active before the focus is looked at.
 */
#include "ScriptedDialogs.h"

#include "platform/Memo.h"
#include "search/Commands.h"
#include "search/Scan.h"
#include "search/SearchState.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QtTest>

using platform::Answer;

namespace {

// A recipe window's two memos in a shown, active window, with scripted dialogs.
struct Recipe
{
    // Parent of both memos, which are deleted with it; the raw pointers below are therefore valid
    // as long as this struct lives and must not be deleted by hand.
    QWidget window;
    platform::Memo* ingredients;
    platform::Memo* directions;

    Recipe(const QString& ingredientsText, const QString& directionsText)
    {
        auto* layout = new QVBoxLayout(&window);
        ingredients = new platform::Memo(&window);
        directions = new platform::Memo(&window);
        layout->addWidget(ingredients);
        layout->addWidget(directions);
        ingredients->setText(ingredientsText);
        directions->setText(directionsText);
        window.show();
    }
    // Call this inside QVERIFY before a command runs: QApplication::focusWidget() gives null while
    // no window of the program is active, and selectionOf() would then report that no memo is
    // focused. Showing a second Recipe can move the activation, so it is asked for again here and
    // waited for.
    bool active()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// "I 1 3": the ingredients have the focus and offset 1, length 3 selected; "D ..." the same for
// the directions.
QString selectionOf(Recipe& r)
{
    // The memo is taken from the focus, not from whichever has a selection, so a comparison also
    // proves that the command moved the focus to the memo with the match. A focus in another
    // recipe's memo counts as none.
    QWidget* focus = QApplication::focusWidget();
    platform::Memo* memo = focus == r.ingredients  ? r.ingredients
                           : focus == r.directions ? r.directions
                                                   : nullptr;
    if (!memo)
        return QStringLiteral("no memo focused");
    return QStringLiteral("%1 %2 %3")
        .arg(memo == r.ingredients ? 'I' : 'D')
        .arg(memo->selectionStart())
        .arg(memo->selectionLength());
}

// The first occurrence at `pos` or later, by trying each candidate with the A-to-Z folding.
qsizetype naiveFind(const QString& text, const QString& word, qsizetype pos)
{
    // The range test comes before the addition because 32 also separates other pairs: 'A' (65)
    // becomes 'a' (97), but '[' (91) must stay different from '{' (123), and U+00C9 from U+00E9.
    auto fold = [](QChar c) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
    };
    // The bound keeps text[i + k] inside the text and makes a `pos` past the end give -1. An empty
    // word would match at once at `pos`, so the caller has to deal with that case itself.
    for (qsizetype i = pos; i + word.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < word.size() && fold(text[i + k]) == fold(word[k]))
            ++k;
        if (k == word.size())
            return i;
    }
    return -1;
}

// What must be seen while one "again?" question is open. The replacement comes before the
// question, so the texts here already hold it.
struct ReplaceStep
{
    QString ingredients;
    QString directions;
    QString caret; // "I 11 0": where the caret stands after the replacement
};

} // namespace

// The macro has to stand at global scope, hence after the anonymous namespace is closed, and
// before the test class uses the type in a data column.
Q_DECLARE_METATYPE(ReplaceStep)

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    // Compares forwardScan with naiveFind on 20000 short random cases, both for the answer and for
    // the position it leaves behind, on which the next search depends.
    void scanFindsTheFirstOccurrenceFromThePosition()
    {
        // Small alphabets with letters of both cases and the characters just beside them
        // in the code page, so that partial matches, overlaps and false folds abound.
        const QString alphabet = QStringLiteral("aAbB[{@`\u00e9\u00c9");
        // The fixed seed gives the same cases on each run, so a failure comes back with the same
        // word, text and start.
        QRandomGenerator rng(20240611);
        for (int round = 0; round < 20000; ++round) {
            // bounded() excludes its upper limit, so the 1 is added to reach maxLength; length 0
            // occurs too, giving empty texts and empty words.
            auto random = [&](int maxLength, int letters) {
                QString s;
                const int length = rng.bounded(maxLength + 1);
                for (int i = 0; i < length; ++i)
                    s.append(alphabet[rng.bounded(letters)]);
                return s;
            };
            // Every third round draws from the whole alphabet, the others from its first four
            // characters, a, A, b and B, where real and partial matches are far more frequent.
            const int letters = round % 3 == 0 ? alphabet.size() : 4;
            const QString text = random(14, letters);
            const QString word = random(4, letters);
            // Runs from 0 to two past the end of the text, since a position kept from a longer
            // text can lie beyond a shorter one.
            const qsizetype start = rng.bounded(int(text.size()) + 3);
            qsizetype pos = start;
            const bool found = search::forwardScan(text, word, pos);
            // An empty word must not be found, whereas naiveFind would report one at the start
            // position.
            const qsizetype expected = word.isEmpty() ? -1 : naiveFind(text, word, start);
            const QString what = QStringLiteral("'%1' in '%2' from %3").arg(word, text).arg(start);
            QVERIFY2(found == (expected >= 0), qPrintable(what));
            // After a match the position is just past it: "ab" in "aab" from 0 is found at 1 and
            // leaves 3. After a failure it is the text's end, but a start already beyond the end
            // stays where it was and is not pulled back.
            if (found)
                QVERIFY2(pos == expected + word.size(), qPrintable(what));
            else
                QVERIFY2(pos == std::max(start, text.size()), qPrintable(what));
        }
    }

    void findThenSearchAgain_data()
    {
        QTest::addColumn<QString>("ingredients");
        QTest::addColumn<QString>("directions");
        QTest::addColumn<QString>("word");
        // The selection after Find, then after each Search Again; "none" for the box.
        QTest::addColumn<QStringList>("steps");
        const QString none = QStringLiteral("none");

        // The match at 1 leaves the position at 4, so the "ana" starting at 3, which shares a
        // letter with the first, is passed over.
        QTest::newRow("overlap is not found") << "banana"
                                              << ""
                                              << "ana" << QStringList{"I 1 3", none};
        QTest::newRow("ingredients, then directions")
            << "banana"
            << "Bananas"
            << "ANA" << QStringList{"I 1 3", "D 1 3", none};
        QTest::newRow("case folds") << "Salt"
                                    << "salt"
                                    << "SALT" << QStringList{"I 0 4", "D 0 4", none};
        QTest::newRow("match ending on the last character")
            << "tomato"
            << ""
            << "to" << QStringList{"I 0 2", "I 4 2", none};
        QTest::newRow("after a failed partial match") << "aab"
                                                      << ""
                                                      << "ab" << QStringList{"I 1 2", none};
        // Matching "coc" against "con" fails on the c at offset 2, which itself begins the real
        // match. A scan that went on after the failed character, without trying it as a new start,
        // would miss it.
        QTest::newRow("candidate inside a failed partial match")
            << "coconut"
            << ""
            << "con" << QStringList{"I 2 3", none};
        QTest::newRow("partial match runs off the end") << "ab"
                                                        << ""
                                                        << "abc" << QStringList{none};
        // After the match at 1 the position is 2, and the match at 3 is the very last character;
        // both ends must still be tried before the search passes to the directions.
        QTest::newRow("last characters tried by Search Again")
            << "xa a"
            << "ya"
            << "a" << QStringList{"I 1 1", "I 3 1", "D 1 1", none};
        QTest::newRow("one character texts") << "a"
                                             << "a"
                                             << "a" << QStringList{"I 0 1", "D 0 1", none};
        // U+00C9 and U+00E9 are 32 apart, just like A and a, so this fails if the folding is
        // widened beyond A to Z.
        QTest::newRow("accented letters do not fold") << "Caf\u00e9"
                                                      << ""
                                                      << "CAF\u00c9" << QStringList{none};
        QTest::newRow("accented letters match exactly")
            << "Caf\u00e9"
            << ""
            << "cAF\u00e9" << QStringList{"I 0 4", none};
        QTest::newRow("only letters fold") << "[1] @x"
                                           << ""
                                           << "{1}" << QStringList{none};
        // '@' and '`' are 32 apart but no letters, so the ingredients do not match; in the
        // directions the '`' is equal and only the X folds.
        QTest::newRow("only letters fold, second char") << "@x"
                                                        << "`X"
                                                        << "`x" << QStringList{"D 0 2", none};
        // "1 cup flour" fills offsets 0 to 10, the line break 11 and 12, and "2 " 13 and 14, which
        // puts "eggs" at 15. Counting the break as one would select from 14.
        QTest::newRow("line break counts two") << "1 cup flour\r\n2 eggs"
                                               << ""
                                               << "eggs" << QStringList{"I 15 4", none};
        QTest::newRow("after several line breaks")
            << "a\r\n\r\nb\r\nab"
            << "x\r\nb"
            << "b" << QStringList{"I 5 1", "I 9 1", "D 3 1", none};
        QTest::newRow("empty ingredients are passed over") << ""
                                                           << "add salt"
                                                           << "salt" << QStringList{"D 4 4", none};
        // An empty word is accepted by the box but matches nothing: Find reports no matches and
        // Search Again no more matches.
        QTest::newRow("empty word") << "salt"
                                    << "salt"
                                    << "" << QStringList{none, none};
        // Any text: offsets count UTF-16 code units, so a character beyond U+FFFF counts two;
        // only A to Z fold.
        const QString dumpling = QString::fromUtf8("\U0001F95F");
        // The dumpling takes offsets 0 and 1 and the blank 2, so the word starts at 3. The second
        // word in the ingredients differs in its first letter's case, which is not folded, and the
        // search goes on to the directions.
        QTest::newRow("Cyrillic") << QString::fromUtf8("%1 Пельмени, пельмени").arg(dumpling)
                                  << QString::fromUtf8("Пельмени") << QString::fromUtf8("Пельмени")
                                  << QStringList{"I 3 8", "D 0 8", none};
        QTest::newRow("Cyrillic and Polish letters do not fold")
            << QString::fromUtf8("пельмени ŁÓDŹ") << QString() << QString::fromUtf8("ПЕЛЬМЕНИ łódź")
            << QStringList{none};
        QTest::newRow("a four-byte character")
            << QStringLiteral("a%1b\r\n%1").arg(dumpling) << dumpling << dumpling
            << QStringList{"I 1 2", "I 6 2", "D 0 2", none};
        QTest::newRow("A to Z fold beside other letters")
            << QString::fromUtf8("Żurek ŻUREK") << QString() << QString::fromUtf8("ŻUREK")
            << QStringList{"I 0 5", "I 6 5", none};
        // A match never splits a letter from its combining marks, an emoji sequence or a flag.
        const QString decomposed = QStringLiteral("cafe\u0301 noe\u0308l");
        // "noe" would run from 6 to 9, where the mark belonging to the e stands, so the match
        // would end inside a character. With the mark in the word, as in a later row, the length
        // is 4; "no" ends at 8, before the e, and is allowed.
        QTest::newRow("letter without its combining mark")
            << decomposed << QString() << "noe" << QStringList{none};
        QTest::newRow("a combining mark alone")
            << decomposed << QString() << "\u0301" << QStringList{none};
        QTest::newRow("letter with its combining mark")
            << decomposed << QStringLiteral("Noe\u0308l") << "NOE\u0308"
            << QStringList{"I 6 4", "D 0 4", none};
        QTest::newRow("letters before one with a mark")
            << decomposed << QString() << "no" << QStringList{"I 6 2", none};
        // The sequence is 2 + 1 + 2 code units long and a blank follows at 5, so the lone emoji is
        // found at 6 and not at 0, where it is the start of a longer character.
        QTest::newRow("the first part of an emoji sequence")
            << QString::fromUtf8("\U0001F469\u200D\U0001F373 \U0001F469") << QString()
            << QString::fromUtf8("\U0001F469") << QStringList{"I 6 2", none};
        // The word is the second half of the first flag and the first half of the next. Its code
        // units do occur in a row, at offset 2, but both its ends fall inside a flag.
        QTest::newRow("half of two flags")
            << QString::fromUtf8("\U0001F1F5\U0001F1F1\U0001F1EB\U0001F1F7") << QString()
            << QString::fromUtf8("\U0001F1F1\U0001F1EB") << QStringList{none};
    }

    // Step 0 runs Find, each later step Search Again on the same state, so the positions left by
    // one step are what the next one starts from.
    void findThenSearchAgain()
    {
        QFETCH(QString, ingredients);
        QFETCH(QString, directions);
        QFETCH(QString, word);
        QFETCH(QStringList, steps);

        Recipe r(ingredients, directions);
        QVERIFY(r.active());
        ScriptedDialogs dialogs;
        search::SearchState state;
        QStringList expectedMessages;

        for (int i = 0; i < steps.size(); ++i) {
            const bool none = steps[i] == QLatin1String("none");
            // The commands ask while they run, so the word, and below the Ok for a "none" step,
            // must be waiting before the call.
            if (i == 0)
                dialogs.answerInput(word);
            if (none) {
                expectedMessages << (i == 0 ? QStringLiteral("Information: No matches were found")
                                            : QStringLiteral(
                                                  "Information: No more matches were found"));
                dialogs.answer(Answer::Ok);
            }
            if (i == 0) {
                search::find(state, *r.ingredients, *r.directions, dialogs);
                QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Input);
                QCOMPARE(dialogs.shown[0].caption, QStringLiteral("Find in Recipe"));
                QCOMPARE(dialogs.shown[0].text,
                         QStringLiteral("Enter a word or phrase to find in your recipe"));
                QCOMPARE(dialogs.shown[0].initial, QString());
                QCOMPARE(state.SearchText, word);
            } else {
                search::searchAgain(state, *r.ingredients, *r.directions, dialogs);
            }
            // A "none" step is judged by its message alone; what is selected after a failed search
            // is not checked.
            if (!none)
                QCOMPARE(selectionOf(r), steps[i]);
            QCOMPARE(dialogs.messages(), expectedMessages);
            // One input box in all, from Find, plus one box per failed search: a step that finds
            // something must show nothing.
            QCOMPARE(dialogs.shown.size(), 1 + expectedMessages.size());
        }
        QVERIFY(dialogs.unexpected.isEmpty());
        QCOMPARE(r.ingredients->text(), ingredients);
        QCOMPARE(r.directions->text(), directions);
    }

    // The second match, at 11, leaves the count well inside the text. Cancelling the next Find
    // keeps the word but sets both positions to 0, so Search Again selects the first "salt" at 0
    // once more.
    void findCancelledRestartsTheSearch()
    {
        Recipe r(QStringLiteral("salt, more salt"), QStringLiteral("salt"));
        QVERIFY(r.active());
        ScriptedDialogs dialogs;
        search::SearchState state;
        dialogs.answerInput(QStringLiteral("salt"));
        search::find(state, *r.ingredients, *r.directions, dialogs);
        search::searchAgain(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(selectionOf(r), QStringLiteral("I 11 4"));

        // An empty optional stands for Cancel, as distinct from an empty string, which is an
        // entered empty word.
        dialogs.answerInput(std::nullopt);
        search::find(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(dialogs.shown.last().initial, QStringLiteral("salt"));
        QCOMPARE(state.SearchText, QStringLiteral("salt"));
        QCOMPARE(state.IngredientsPos, 0);
        QCOMPARE(state.DirectionsPos, 0);

        search::searchAgain(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(selectionOf(r), QStringLiteral("I 0 4"));
        QCOMPARE(dialogs.shown.size(), 2);
        QVERIFY(dialogs.unexpected.isEmpty());
    }

    void searchAgainGoesOnFromTheCountsInAnotherWindow()
    {
        Recipe first(QStringLiteral("salt and salt"), QString());
        Recipe second(QStringLiteral("salt, salt"), QStringLiteral("x"));
        ScriptedDialogs dialogs;
        search::SearchState state;
        // The second window was shown after the first and may have become the active one, so the
        // first is activated before Find.
        QVERIFY(first.active());
        dialogs.answerInput(QStringLiteral("salt"));
        search::find(state, *first.ingredients, *first.directions, dialogs);
        QCOMPARE(selectionOf(first), QStringLiteral("I 0 4"));

        second.window.activateWindow();
        QVERIFY(second.active());
        // The count 4 carries over: the scan goes on at the second window's offset 4.
        search::searchAgain(state, *second.ingredients, *second.directions, dialogs);
        // From offset 4 the next "salt" is at 6; a count started afresh for this window would have
        // selected the one at 0.
        QCOMPARE(selectionOf(second), QStringLiteral("I 6 4"));
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(dialogs.unexpected.isEmpty());
    }

    void searchAgainTriesTextThatGrewPastThePosition()
    {
        Recipe r(QStringLiteral("a"), QString());
        QVERIFY(r.active());
        ScriptedDialogs dialogs;
        search::SearchState state;
        dialogs.answerInput(QStringLiteral("a"));
        search::find(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(selectionOf(r), QStringLiteral("I 0 1"));
        // Repeated failures must neither wrap round to the start nor push the count beyond the
        // end. It stays at 1, so in the new text the a at 0 is skipped and the one at 5 found.
        for (int i = 0; i < 3; ++i) {
            dialogs.answer(Answer::Ok);
            search::searchAgain(state, *r.ingredients, *r.directions, dialogs);
        }
        QCOMPARE(dialogs.messages(),
                 QStringList(3, QStringLiteral("Information: No more matches were found")));
        // Exhausted searches leave the count at the text's end; what is typed after it is
        // searched.
        r.ingredients->setText(QStringLiteral("a\r\nb a"));
        search::searchAgain(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(selectionOf(r), QStringLiteral("I 5 1"));
        QVERIFY(dialogs.unexpected.isEmpty());
    }

    // Rows for replace(). Offsets in the caret column are those of the text after the replacement,
    // and the search goes on from that caret.
    void replace_data()
    {
        QTest::addColumn<QString>("ingredients");
        QTest::addColumn<QString>("directions");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("replacement");
        // The texts and the caret at each question; each is answered Yes.
        QTest::addColumn<QList<ReplaceStep>>("steps");

        // "honey" is put in at 6 and ends at 11; the second starts at 20, after the line break and
        // "2 cups ", and ends at 25. The directions then go from 4 to 9.
        QTest::newRow("through both memos")
            << "1 cup sugar\r\n2 cups Sugar"
            << "add sugar"
            << "sugar"
            << "honey"
            << QList<ReplaceStep>{
                   {"1 cup honey\r\n2 cups Sugar", "add sugar", "I 11 0"},
                   {"1 cup honey\r\n2 cups honey", "add sugar", "I 25 0"},
                   {"1 cup honey\r\n2 cups honey", "add honey", "D 9 0"},
               };
        // After "x" the search goes on at 1, the length of the replacement, where the next "abc"
        // starts. Moving on by the word's length, to 3, would miss it.
        QTest::newRow("shorter replacement skips nothing")
            << "abcabc"
            << ""
            << "abc"
            << "x" << QList<ReplaceStep>{{"xabc", "", "I 1 0"}, {"xx", "", "I 2 0"}};
        // The search goes on at 2, behind the whole "aa". Going on at 1, by the word's length,
        // would find the new a and replace its own output again and again.
        QTest::newRow("longer replacement is not searched again")
            << "a a"
            << ""
            << "a"
            << "aa" << QList<ReplaceStep>{{"aa a", "", "I 2 0"}, {"aa aa", "", "I 5 0"}};
        QTest::newRow("longer replacement in the directions")
            << "none here"
            << "a\r\na"
            << "A"
            << "aa"
            << QList<ReplaceStep>{{"none here", "aa\r\na", "D 2 0"},
                                  {"none here", "aa\r\naa", "D 6 0"}};
        QTest::newRow("empty replacement deletes")
            << "salt and pepper"
            << "a pinch of salt"
            << "salt"
            << ""
            << QList<ReplaceStep>{{" and pepper", "a pinch of salt", "I 0 0"},
                                  {" and pepper", "a pinch of ", "D 11 0"}};
        // The first replacement ends at 8, past the "salt" it contains; the next match is the old
        // one at 9, and 9 + 8 gives 17.
        QTest::newRow("replacement holding the word")
            << "salt salt"
            << ""
            << "salt"
            << "sea salt"
            << QList<ReplaceStep>{{"sea salt salt", "", "I 8 0"},
                                  {"sea salt sea salt", "", "I 17 0"}};
        const QString dumpling = QString::fromUtf8("\U0001F95F");
        // Here the length grows from 2 code units to 8: the first ends at 2 + 8 = 10, and the
        // second starts at 14 and ends at 22. The row after it shrinks from 8 to 2 in the same
        // way.
        QTest::newRow("a four-byte character by Cyrillic")
            << QStringLiteral("1 %1, 2 %1").arg(dumpling) << QString() << dumpling
            << QString::fromUtf8("пельмени")
            << QList<ReplaceStep>{{QString::fromUtf8("1 пельмени, 2 ") + dumpling, "", "I 10 0"},
                                  {QString::fromUtf8("1 пельмени, 2 пельмени"), "", "I 22 0"}};
        QTest::newRow("Cyrillic by a four-byte character")
            << QString::fromUtf8("Пельмени и Пельмени") << QString::fromUtf8("Пельмени")
            << QString::fromUtf8("Пельмени") << dumpling
            << QList<ReplaceStep>{
                   {dumpling + QString::fromUtf8(" и Пельмени"), QString::fromUtf8("Пельмени"),
                    "I 2 0"},
                   {dumpling + QString::fromUtf8(" и ") + dumpling, QString::fromUtf8("Пельмени"),
                    "I 7 0"},
                   {dumpling + QString::fromUtf8(" и ") + dumpling, dumpling, "D 2 0"}};
        // The "noe" at 6 is followed by a combining mark and left alone. The one at 13 is
        // replaced, ending at 16, in the case in which the replacement was typed.
        QTest::newRow("a letter is not split from its combining mark")
            << "cafe\u0301 noe\u0308l, noel" << QString() << "noe"
            << "Noa" << QList<ReplaceStep>{{"cafe\u0301 noe\u0308l, Noal", "", "I 16 0"}};
        QTest::newRow("no occurrence") << "flour"
                                       << "milk"
                                       << "sugar"
                                       << "honey" << QList<ReplaceStep>{};
        // Even for an empty word the second box is shown; then comes the closing message, with no
        // question and no change.
        QTest::newRow("empty word") << "flour"
                                    << "milk"
                                    << ""
                                    << "honey" << QList<ReplaceStep>{};
    }

    // Answers Yes to every question, so the command runs until nothing is left to replace, and
    // compares what the memos held at each question with the steps.
    void replace()
    {
        QFETCH(QString, ingredients);
        QFETCH(QString, directions);
        QFETCH(QString, word);
        QFETCH(QString, replacement);
        QFETCH(QList<ReplaceStep>, steps);

        Recipe r(ingredients, directions);
        QVERIFY(r.active());
        ScriptedDialogs dialogs;
        search::SearchState state;
        dialogs.answerInput(word);
        dialogs.answerInput(replacement);
        QStringList seen;
        for (const ReplaceStep& step : steps) {
            // The callback looks at the memos while replace() is still running, which is the one
            // moment when the state between two replacements can be seen.
            dialogs.answer(Answer::Yes, [&r, &seen] {
                QWidget* focus = QApplication::focusWidget();
                // With no memo focused this falls back to the ingredients, but selectionOf() then
                // says so in the recorded string and the comparison fails.
                platform::Memo* memo = focus == r.directions ? r.directions : r.ingredients;
                seen << r.ingredients->text() + QLatin1Char('|') + r.directions->text() +
                            QLatin1Char('|') + selectionOf(r) + QLatin1Char('|') +
                            memo->selectedText();
            });
            // The loop queues as many answers as there are steps; their contents are compared
            // after the run.
            Q_UNUSED(step);
        }
        // For the closing message, which comes when the search runs out, even after replacements
        // were made.
        dialogs.answer(Answer::Ok);
        search::replace(state, *r.ingredients, *r.directions, dialogs);

        QStringList expected;
        // Nothing follows the last bar because the selected text must be empty: the replacement is
        // left with a caret behind it, not selected.
        for (const ReplaceStep& step : steps)
            expected << step.ingredients + QLatin1Char('|') + step.directions + QLatin1Char('|') +
                            step.caret + QLatin1Char('|');
        QCOMPARE(seen, expected);

        // The two input boxes, one question per replacement and the closing message: 6 for the row
        // with three replacements.
        QCOMPARE(dialogs.shown.size(), 2 + steps.size() + 1);
        QCOMPARE(dialogs.shown[0].caption, QStringLiteral("Word to Replace in Recipe"));
        QCOMPARE(dialogs.shown[0].text,
                 QStringLiteral("Enter a word or phrase to replace in your recipe"));
        QCOMPARE(dialogs.shown[0].initial, QString());
        QCOMPARE(dialogs.shown[1].caption, QStringLiteral("Replace Word in Recipe"));
        QCOMPARE(dialogs.shown[1].text, QStringLiteral("Enter a word or phrase to replace '") +
                                            word + QStringLiteral("' in your recipe"));
        QCOMPARE(dialogs.shown[1].initial, QString());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const auto& box = dialogs.shown[2 + i];
            QCOMPARE(box.box, platform::BoxKind::Confirm);
            QCOMPARE(box.buttons, platform::Buttons::YesNo);
            QCOMPARE(box.helpContext, 1001);
            QCOMPARE(box.text, QStringLiteral("Replace '") + word + QStringLiteral("' with '") +
                                   replacement + QStringLiteral("' again?"));
        }
        QCOMPARE(dialogs.shown.last().box, platform::BoxKind::Information);
        QCOMPARE(dialogs.shown.last().text, QStringLiteral("No matches were found."));
        QCOMPARE(dialogs.shown.last().helpContext, 0);
        QVERIFY(dialogs.unexpected.isEmpty());

        // Without steps the texts must be just as they were at the start.
        const ReplaceStep last =
            steps.isEmpty() ? ReplaceStep{ingredients, directions, QString()} : steps.last();
        QCOMPARE(r.ingredients->text(), last.ingredients);
        QCOMPARE(r.directions->text(), last.directions);
        QCOMPARE(state.SearchText, word);
    }

    // No stops further replacing but does not take back the one already made. The count stands at
    // 4, behind "eggs", so Search Again finds the old "egg" at 6 and not the one inside the
    // replacement.
    void replaceAnsweredNoThenSearchAgain()
    {
        Recipe r(QStringLiteral("egg, egg"), QString());
        QVERIFY(r.active());
        ScriptedDialogs dialogs;
        search::SearchState state;
        dialogs.answerInput(QStringLiteral("EGG"));
        dialogs.answerInput(QStringLiteral("eggs"));
        dialogs.answer(Answer::No);
        search::replace(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(r.ingredients->text(), QStringLiteral("eggs, egg"));
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Confirm: Replace 'EGG' with 'eggs' again?")});
        QCOMPARE(state.IngredientsPos, 4);

        search::searchAgain(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(selectionOf(r), QStringLiteral("I 6 3"));
        // Two input boxes and one question: after No there is no closing message, and the
        // successful Search Again shows none either.
        QCOMPARE(dialogs.shown.size(), 3);
        QVERIFY(dialogs.unexpected.isEmpty());

        // Undo takes the replacement back.
        r.ingredients->undo();
        QCOMPARE(r.ingredients->text(), QStringLiteral("egg, egg"));
    }

    // Each replacement is one step of the memo's undo, and what was typed before stays undoable.
    void ctrlZTakesBackOneReplacementAtATimeThenTheTyping()
    {
        Recipe r{QString(), QString()};
        QVERIFY(r.active());
        r.ingredients->setFocus();
        // Typed through key events and not set with setText(), because the test needs the typing
        // itself in the undo history.
        QTest::keyClicks(r.ingredients, QStringLiteral("salt, salt"));
        ScriptedDialogs dialogs;
        search::SearchState state;
        dialogs.answerInput(QStringLiteral("salt"));
        dialogs.answerInput(QStringLiteral("sea salt"));
        // Yes leads to the second replacement and No ends the command after it, so both are made
        // although one answer is No.
        dialogs.answer(Answer::Yes);
        dialogs.answer(Answer::No);
        search::replace(state, *r.ingredients, *r.directions, dialogs);
        QVERIFY(dialogs.unexpected.isEmpty());
        QCOMPARE(r.ingredients->text(), QStringLiteral("sea salt, sea salt"));

        QStringList afterEachUndo;
        // The first undo takes back the second replacement, the next one the first, and the third
        // all the typing, leaving an empty memo.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(r.ingredients, Qt::Key_Z, Qt::ControlModifier);
            afterEachUndo << r.ingredients->text();
        }
        QCOMPARE(afterEachUndo, QStringList({"sea salt, salt", "salt, salt", ""}));
    }

    void replaceCancelled_data()
    {
        QTest::addColumn<bool>("cancelFirst");
        QTest::addColumn<QString>("searchTextAfter");
        QTest::addColumn<QString>("searchAgainSelects");
        // Cancelled at the first box, the earlier word stays, and "pepper" is at 9 in the
        // ingredients.
        QTest::newRow("first box") << true << "pepper"
                                   << "I 9 6";
        // Here the first box was already accepted, so "salt" has become the search word although
        // nothing was replaced; it is found at 0.
        QTest::newRow("second box") << false << "salt"
                                    << "I 0 4";
    }

    void replaceCancelled()
    {
        QFETCH(bool, cancelFirst);
        QFETCH(QString, searchTextAfter);
        QFETCH(QString, searchAgainSelects);

        const QString text = QStringLiteral("salt and pepper and salt");
        Recipe r(text, QStringLiteral("pepper"));
        QVERIFY(r.active());
        ScriptedDialogs dialogs;
        search::SearchState state;
        state.SearchText = QStringLiteral("pepper");
        // Positions other than 0 make the reset visible: from 20 in the ingredients and 3 in the
        // directions, no "pepper" would be found.
        state.IngredientsPos = 20;
        state.DirectionsPos = 3;

        if (cancelFirst) {
            dialogs.answerInput(std::nullopt);
        } else {
            dialogs.answerInput(QStringLiteral("salt"));
            dialogs.answerInput(std::nullopt);
        }
        search::replace(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(dialogs.shown.size(), cancelFirst ? 1 : 2);
        QCOMPARE(dialogs.shown[0].initial, QStringLiteral("pepper"));
        QCOMPARE(state.SearchText, searchTextAfter);
        QCOMPARE(state.IngredientsPos, 0);
        QCOMPARE(state.DirectionsPos, 0);
        QCOMPARE(r.ingredients->text(), text);
        QCOMPARE(r.directions->text(), QStringLiteral("pepper"));

        // Shows that the reset counts: the search starts at the beginning of the ingredients with
        // whichever word the state now holds.
        search::searchAgain(state, *r.ingredients, *r.directions, dialogs);
        QCOMPARE(selectionOf(r), searchAgainSelects);
        QVERIFY(dialogs.unexpected.isEmpty());
    }
};

// Supplies main() with the QApplication that the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestSearch)
#include "test_search.moc"
