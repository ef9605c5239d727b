// The words spelling looks at, the dictionaries it finds, and what it knows.

#include "SpellingTests.h"

#include "spelling/Speller.h"
#include "spelling/Words.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace spellingtest;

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
};

QTEST_MAIN(TestSpeller)
#include "test_speller.moc"
