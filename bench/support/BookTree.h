#pragma once
// A generated recipe book for the book's benchmarks: `count` recipes of about `recipeBytes`
// bytes, named "recipe N.txt", spread over the folders "Category 0" .. "Category C-1" of `root`
// (recipe N in category N mod C). The words come from a short list with accented ones among
// them; each name ends with the recipe's number, so a number of six digits is a word one
// recipe holds. The same arguments always give the same bytes.

#include "recipe/RecipeFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

inline const char* const kBookWords[] = {
    "crème",   "brûlée", "sugar",   "butter", "flour",   "onion", "garlic",  "simmer", "bake",
    "stir",    "gently", "until",   "golden", "water",   "salt",  "pepper",  "leek",   "potato",
    "Łódź",    "smør",   "coconut", "milk",   "lemon",   "thyme", "fraîche", "pâte",   "oven",
    "minutes", "serve",  "warm",    "cold",   "chicken", "beef",  "rice",    "beans",  "tomato"};

// The folder of one category of the book.
inline QString categoryPath(const QString& root, int category)
{
    return root + QStringLiteral("/Category %1").arg(category);
}

// Writes the book; returns the bytes of the recipes written, or -1 (with errno) when a file
// cannot be written.
inline qint64 makeBookTree(const QString& root, int count, int categories, int recipeBytes = 5000)
{
    QRandomGenerator rng(42);
    qint64 bytes = 0;
    for (int c = 0; c < categories; ++c)
        ::mkdir(QFile::encodeName(categoryPath(root, c)).constData(), 0755);
    const int nWords = int(sizeof kBookWords / sizeof *kBookWords);
    // Of a recipe of 5,000 bytes, 1,500 are ingredients and 3,400 directions.
    const qsizetype ingredientsSize = qsizetype(recipeBytes) * 3 / 10;
    const qsizetype directionsSize = qsizetype(recipeBytes) * 17 / 25;
    const auto word = [&] { return QString::fromUtf8(kBookWords[rng.bounded(nWords)]); };
    for (int i = 0; i < count; ++i) {
        QString ingredients, directions;
        while (ingredients.size() < ingredientsSize)
            ingredients += word() + QStringLiteral("\r\n");
        while (directions.size() < directionsSize)
            directions += word() + QLatin1Char(' ');
        const QString name = QStringLiteral("%1 %2 %3").arg(word()).arg(word()).arg(i);
        const QByteArray file = recipe::recipeBytes({.date = QStringLiteral("1/2/2003"),
                                                     .name = name,
                                                     .ingredients = ingredients,
                                                     .directions = directions,
                                                     .from = QStringLiteral("Grand-mère")});
        const QString path =
            categoryPath(root, i % categories) + QStringLiteral("/recipe %1.txt").arg(i);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return -1;
        const bool written = ::write(fd, file.constData(), size_t(file.size())) == file.size();
        ::close(fd);
        if (!written)
            return -1;
        bytes += file.size();
    }
    return bytes;
}

} // namespace bench
