// Spelling's readers of outside text. The personal dictionary: any bytes give words that are
// neither empty nor padded with blanks nor split by a line break, each once, and what the writer
// makes of them reads back as the same words. The words of a text: each span lies inside the
// text, after the one before it, holds a letter and no digit, and is the word found at each of
// its places.

#include "Check.h"

#include "platform/TextFileFormat.h"
#include "spelling/PersonalWords.h"
#include "spelling/Words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList words = spelling::personalWordsOf(bytes);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        FUZZ_CHECK(!w.isEmpty() && w == w.trimmed());
        FUZZ_CHECK(!w.contains(QLatin1Char('\n')));
        FUZZ_CHECK(words.indexOf(w) == i);
    }
    FUZZ_CHECK(spelling::personalWordsOf(spelling::personalWordsBytes(words)) == words);

    const QString text = platform::TextFileFormat::decodeFile(bytes).value_or(QString());
    int end = 0;
    for (const spelling::WordSpan& s : spelling::wordsOf(text)) {
        FUZZ_CHECK(s.start >= end && s.length > 0 && s.start + s.length <= text.size());
        const QString word = text.mid(s.start, s.length);
        bool letter = false;
        for (const char32_t c : word.toUcs4()) {
            FUZZ_CHECK(!QChar::isDigit(c));
            letter = letter || QChar::isLetter(c);
        }
        FUZZ_CHECK(letter);
        FUZZ_CHECK(spelling::wordAt(text, s.start + 1) == s);
        end = s.start + s.length;
    }
    return 0;
}
