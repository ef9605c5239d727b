// Find of a word whose only occurrence ends 10 MB of ingredients, against a plain loop that
// searches the same CR LF text with the same A-to-Z folding.

#include "../support/Peak.h"
#include "ScriptedDialogs.h"

#include "platform/Memo.h"
#include "search/Commands.h"
#include "search/SearchState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Capitalised here but lower case in the text, so it is found only if case is folded.
const QString Word = QStringLiteral("Marjoram");

// Recipe lines full of near misses ("marjolaine", "MARJ") but without the word.
QString ingredients(qsizetype size)
{
    // A near miss makes a search compare several letters before giving up: "marjolaine" agrees
    // with the word for five letters and fails at the sixth, "MARJ." fails at the fifth.
    const QString lines[] = {
        QStringLiteral("2 cups flour, sifted with a pinch of salt\r\n"),
        QStringLiteral("1 tsp dried marjolaine or MARJ. to taste\r\n"),
        QStringLiteral("3 eggs, beaten; 1/2 cup milk (warm)\r\n"),
        QStringLiteral("a few leaves of mar, jor, am and thyme\r\n"),
    };
    QString text;
    text.reserve(size + 64);
    // The margin of 64 covers one more line, at most 43 characters, and the 16 of the ending, so
    // the text stays within what was reserved.
    for (int i = 0; text.size() + 64 < size; ++i)
        text += lines[i % 4];
    // No line break follows, so the match ends exactly where the text does.
    text += QStringLiteral("chopped marjoram");
    return text;
}

// Tries every start in turn and returns the first match, or -1, also when the word is longer than
// the text. Only A to Z are folded, by adding 32; other characters must be equal as they stand.
qsizetype plainFind(const QString& text, const QString& word)
{
    auto fold = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
    const char16_t* t = QStringView(text).utf16();
    const char16_t* w = QStringView(word).utf16();
    const qsizetype n = word.size();
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < n && fold(t[i + k]) == fold(w[k]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString text = ingredients(10 * 1024 * 1024);
    platform::Memo memo1;
    platform::Memo memo2;
    memo1.setText(text);
    memo2.setText(QStringLiteral("Bake for an hour."));
    // The word's 8 letters end the text. The offset counts CR and LF as two characters, and the
    // memo's selection is held to the same count.
    const qsizetype at = text.size() - 8;

    ScriptedDialogs dialogs;
    dialogs.answerInput(Word);
    search::SearchState state;
    QElapsedTimer timer;
    timer.start();
    search::find(state, memo1, memo2, dialogs);
    const double ours = timer.nsecsElapsed() / 1e9;
    // Read before the baseline fetches its own copy of the text, which would otherwise count
    // towards our peak.
    const long peak = peakKiB();
    if (memo1.selectionStart() != at || memo1.selectionLength() != Word.size() ||
        !dialogs.messages().isEmpty()) {
        std::fprintf(stderr, "Find selected %lld+%lld, expected %lld+%lld\n",
                     static_cast<long long>(memo1.selectionStart()),
                     static_cast<long long>(memo1.selectionLength()), static_cast<long long>(at),
                     static_cast<long long>(Word.size()));
        return 1;
    }

    // The baseline searches the CR LF text as the memo gives it, fetched outside its timing.
    const QString crlf = memo1.text();
    timer.restart();
    const qsizetype found = plainFind(crlf, Word);
    const double baseline = timer.nsecsElapsed() / 1e9;
    // Both searches must land on the same offset, or no timing is printed.
    if (found != at) {
        std::fprintf(stderr, "baseline found %lld\n", static_cast<long long>(found));
        return 1;
    }

    std::printf("BENCH find 10 MB, match at end|%.4f|%.4f|%ld\n", ours, baseline, peak);
    std::fflush(stdout);
    std::fprintf(stderr, "ratio ours/baseline: %.2f\n", ours / baseline);
    return 0;
}
