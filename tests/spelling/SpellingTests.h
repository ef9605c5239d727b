#pragma once
// What the spelling tests share: dictionaries of a few words written by the tests themselves
// (Hunspell's format: an .aff file naming the character set and the letters to try for
// suggestions, a .dic file with the number of words and then a word a line), and looks at what a
// field shows.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextLayout>
#include <utility>

namespace spellingtest {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The dictionary `language` in `folder`.
inline void writeDictionary(const QString& folder, const QString& language,
                            const QStringList& words)
{
    QDir().mkpath(folder);
    writeFile(folder + u'/' + language + QStringLiteral(".aff"),
              "SET UTF-8\nTRY esianrtolcdugmfphbyvkwzqjxéèàç'\n");
    QByteArray dic = QByteArray::number(words.size()) + '\n';
    for (const QString& w : words)
        dic += w.toUtf8() + '\n';
    writeFile(folder + u'/' + language + QStringLiteral(".dic"), dic);
}

inline const QStringList kEnglish = {
    "tomato", "tomatoes", "cups",   "salt", "water", "boil", "the", "and", "mint", "tea",
    "salad",  "green",    "leaves", "a",    "of",    "in",   "pot", "cup", "sugar"};
inline const QStringList kFrench = {"tomate",   "tomates", "sel",    "eau",  "bouillir", "le",
                                    "la",       "et",      "menthe", "thé",  "salade",   "verte",
                                    "feuilles", "une",     "de",     "dans", "tasse",    "sucre"};

// The underlined stretches of each line of a memo, as (start, length) in the line: what its
// layout draws with the spelling mistake's underline.
inline QList<QList<std::pair<int, int>>> underlines(const QPlainTextEdit& memo)
{
    QList<QList<std::pair<int, int>>> out;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
        QList<std::pair<int, int>> line;
        for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                line.append({r.start, r.length});
        }
        out.append(line);
    }
    return out;
}

// The columns of a field's picture that hold red: where the field draws its wavy underline.
inline QList<int> redColumns(QWidget& field)
{
    const QImage image = field.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The wave is thin and smoothed: red well above the other two.
            if (c.red() - std::max(c.green(), c.blue()) > 60) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

// The span of columns where the field draws characters [from, to) of its text, a little wider
// for the wave's ends.
inline std::pair<int, int> textColumns(const QLineEdit& field, int from, int to)
{
    const QFontMetrics m(field.font());
    const QRect r = field.contentsRect().marginsRemoved(field.textMargins());
    const int left = r.left() + 2; // the field's own margin before the text
    return {left + m.horizontalAdvance(field.text().left(from)) - 3,
            left + m.horizontalAdvance(field.text().left(to)) + 3};
}

} // namespace spellingtest
