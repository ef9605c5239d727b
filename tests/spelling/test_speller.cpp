// The words spelling looks at, the dictionaries it finds, and what it knows.

#include "SpellingTests.h"

#include "platform/IoError.h"
#include "spelling/PersonalWords.h"
#include "spelling/Speller.h"
#include "spelling/Words.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

using namespace spellingtest;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

} // namespace

class TestSpeller : public QObject
{
    Q_OBJECT
private slots:
    void wordsOfALine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "Boil the water." << QStringList{"Boil", "the", "water"};
        QTest::newRow("apostrophe inside") << "don't stir" << QStringList{"don't", "stir"};
        QTest::newRow("hyphen parts") << "well-known" << QStringList{"well", "known"};
        QTest::newRow("digits left out") << "250g flour, 2nd egg" << QStringList{"flour", "egg"};
        QTest::newRow("addresses left out")
            << "from www.example.org, ann@example.org or notes_2.txt, e.g. there"
            << QStringList{"from", "or", "there"};
        QTest::newRow("accents and other scripts")
            << "crème brûlée, борщ, 抹茶, ทอด" << QStringList{"crème", "brûlée", "борщ"};
        QTest::newRow("no letters") << "1/2 - 3" << QStringList{};
    }
    void wordsOfALine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QStringList found;
        for (const spelling::WordSpan& w : spelling::wordsOf(text))
            found << text.mid(w.start, w.length);
        QCOMPARE(found, words);
    }

    // The dictionaries of the folders: each NAME.aff beside its NAME.dic, the first folder's
    // when two have the same; a .dic alone (a hyphenation table) is no language.
    void languagesAreTheDictionariesOfTheFolders()
    {
        QTemporaryDir a, b, program;
        writeDictionary(a.path(), "fr_FR", kFrench);
        writeDictionary(b.path(), "en_GB", kEnglish);
        writeDictionary(b.path(), "fr_FR", {"tomato"});
        writeFile(b.path() + "/hyph_en_GB.dic", "ISO8859-1\n");
        spelling::Speller speller({a.path(), b.path(), a.path() + "/none"},
                                  spelling::personalWordsPath(program.path()));
        QCOMPARE(speller.languages(), QStringList({"en_GB", "fr_FR"}));
        QVERIFY(speller.knows("fr_FR", u"tomate"));
        QVERIFY(!speller.knows("fr_FR", u"tomato"));
        QVERIFY(speller.knows("en_GB", u"Tomato"));
        QVERIFY(!speller.knows("en_GB", u"tomate"));
        QCOMPARE(speller.suggestions("en_GB", u"tomatos"), QStringList({"tomato", "tomatoes"}));

        // An empty folder: nothing installed, so every word is known and nothing suggested.
        speller.setFolders({program.path()});
        QCOMPARE(speller.languages(), QStringList());
        QVERIFY(!speller.hasDictionaries());
        QVERIFY(speller.knows(speller.preferredLanguage(), u"xyzzy"));
        QCOMPARE(speller.suggestions("en_GB", u"tomatos"), QStringList());
    }

    // A dictionary in a character set of its own (ISO 8859-1 here) is asked in that set, and
    // its suggestions come back as text; a word the set cannot hold is not in it.
    void dictionaryInItsOwnCharacterSet()
    {
        QTemporaryDir folder, program;
        writeFile(folder.path() + "/fr_CA.aff", "SET ISO8859-1\nTRY eéèarmc\n");
        writeFile(folder.path() + "/fr_CA.dic", "2\ncr\xE8me\nfromage\n");
        spelling::Speller speller({folder.path()}, spelling::personalWordsPath(program.path()));
        QVERIFY(speller.knows("fr_CA", u"crème"));
        QVERIFY(!speller.knows("fr_CA", u"creme"));
        QCOMPARE(speller.suggestions("fr_CA", u"crame"), QStringList({"crème"}));
        QVERIFY(!speller.knows("fr_CA", u"борщ"));
        QVERIFY(!speller.knows("fr_CA", u"cr?me"));
    }

    // The language that knows most of the words; the preferred one when none knows more.
    void guessTakesTheLanguageThatKnowsMost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("french") << "Une salade verte, tomates et sel"
                                << "fr_FR";
        QTest::newRow("english") << "A green salad, tomatoes and salt"
                                 << "en_GB";
        QTest::newRow("mostly french") << "Salade verte, tomates, mint"
                                       << "fr_FR";
        QTest::newRow("neither") << "Borschtsch mit Rote Bete"
                                 << "en_GB";
        QTest::newRow("no words") << ""
                                  << "en_GB";
    }
    void guessTakesTheLanguageThatKnowsMost()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QTemporaryDir folder, program;
        writeDictionary(folder.path(), "fr_FR", kFrench);
        writeDictionary(folder.path(), "en_GB", kEnglish);
        spelling::Speller speller({folder.path()}, spelling::personalWordsPath(program.path()));
        QStringList list;
        for (const spelling::WordSpan& w : spelling::wordsOf(text))
            list << text.mid(w.start, w.length);
        QCOMPARE(speller.guess(list), language);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en_US") << "en_US"
                               << "English (United States)";
        QTest::newRow("fr_FR") << "fr_FR"
                               << "French (France)";
        QTest::newRow("de_DE_frami") << "de_DE_frami"
                                     << "de_DE_frami";
        QTest::newRow("no locale") << "xx_YY"
                                   << "xx_YY";
    }
    void displayNames()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        QCOMPARE(spelling::Speller::displayName(language), shown);
    }

    // The personal dictionary: UTF-8 behind the mark, a word a line; a word added is known in
    // every language, what another run added to the file meanwhile is kept, and the next run
    // knows them all.
    void addedWordsGoToThePersonalFile()
    {
        QTemporaryDir folder, program;
        writeDictionary(folder.path(), "fr_FR", kFrench);
        writeDictionary(folder.path(), "en_GB", kEnglish);
        const QString path = spelling::personalWordsPath(program.path());
        QCOMPARE(path, program.path() + "/personal.dic");
        spelling::Speller speller({folder.path()}, path);
        QVERIFY(speller.knows("en_GB", u"tomato")); // English is loaded before the word
        QVERIFY(!speller.knows("en_GB", u"Marjolet"));
        const quint64 before = speller.generation();
        QSignalSpy changed(&speller, &spelling::Speller::changed);
        speller.addToPersonal("Marjolet");
        QCOMPARE(changed.size(), 1);
        QVERIFY(speller.generation() != before);
        QCOMPARE(bytesOf(path), QByteArray("\xEF\xBB\xBFMarjolet\r\n"));
        QVERIFY(speller.knows("en_GB", u"Marjolet"));
        QVERIFY(speller.knows("fr_FR", u"Marjolet")); // French is loaded after it

        writeFile(path, "\xEF\xBB\xBFMarjolet\r\nzeste\r\n"); // another run's word
        speller.addToPersonal("crème");
        QCOMPARE(bytesOf(path), QByteArray("\xEF\xBB\xBFMarjolet\r\nzeste\r\ncr\xC3\xA8me\r\n"));

        spelling::Speller next({folder.path()}, path);
        for (const char16_t* w : {u"Marjolet", u"zeste", u"crème"}) {
            QVERIFY(next.knows("en_GB", w));
            QVERIFY(next.knows("fr_FR", w));
        }
    }

    void personalFileAsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("utf-8 with LF and blanks")
            << QByteArray("\xEF\xBB\xBF"
                          "cr\xC3\xA8me\n\n  zeste \r\ncr\xC3\xA8me\r\n")
            << QStringList{"crème", "zeste"};
        QTest::newRow("no mark: Windows-1252, as every settings file")
            << QByteArray("cr\xE8me\r\n") << QStringList{"crème"};
        QTest::newRow("mark but not UTF-8") << QByteArray("\xEF\xBB\xBF\xFF\r\n") << QStringList{};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void personalFileAsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, words);
        QTemporaryDir program;
        const QString path = spelling::personalWordsPath(program.path());
        writeFile(path, bytes);
        QCOMPARE(spelling::readPersonalWords(path), words);
    }

    // A personal dictionary that cannot be written: the system's reason, the file as it was,
    // and the word known until the program ends.
    void personalFileThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("error");
        QTest::newRow("a folder of that name") << true << EISDIR;
        // No write bit at all, which even root may not replace.
        QTest::newRow("read-only") << false << EACCES;
    }
    void personalFileThatCannotBeWritten()
    {
        QFETCH(bool, folder);
        QFETCH(int, error);
        QTemporaryDir dictionaries, program;
        writeDictionary(dictionaries.path(), "en_GB", kEnglish);
        const QString path = spelling::personalWordsPath(program.path());
        const QByteArray before("\xEF\xBB\xBFzeste\r\n");
        if (folder) {
            QVERIFY(QDir().mkdir(path));
        } else {
            writeFile(path, before);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        }
        spelling::Speller speller({dictionaries.path()}, path);
        QString reason;
        try {
            speller.addToPersonal("Marjolet");
        } catch (const platform::IoError& e) {
            reason = e.text();
        }
        QCOMPARE(reason, platform::systemText(error));
        if (folder)
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(bytesOf(path), before);
        QVERIFY(speller.knows("en_GB", u"Marjolet"));
        QVERIFY(speller.knows("en_GB", u"zeste") != folder);
    }
};

QTEST_MAIN(TestSpeller)
#include "test_speller.moc"
