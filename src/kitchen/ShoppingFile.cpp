/*
 * Keeps the shopping list in a text file of tagged lines, and reads it back. Order matters: an
 * ingredient line belongs to the last recipe line before it, while ticked keys may stand anywhere.
 * The writer builds the whole text before it opens the file, and the new content counts only once
 * commit is reached.
 */
#include "kitchen/ShoppingFile.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/SmallFile.h"
#include "platform/TextFileFormat.h"

namespace kitchen {

namespace {

// A list of a few thousand recipes fits many times over.
constexpr qsizetype kLargestFile = 16 * 1024 * 1024;

// One line per entry: a letter, a tab, the value. R begins a recipe with its name, I is one of
// its ingredient lines, B the key of a line ticked as bought.
QString oneLine(QString text)
{
    // A break inside a value would start a new line on reading and lose its tag, so each CR or LF
    // becomes a space.
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

QString shoppingFilePath(const QString& programDir)
{
    return programDir + QStringLiteral("/shopping.ini");
}

ShoppingState readShoppingFile(const QString& path)
{
    ShoppingState state;
    std::optional<QByteArray> bytes;
    try {
        bytes = platform::readSmallFile(path, kLargestFile);
    } catch (const platform::IoError&) {
        return state;
    }
    if (!bytes)
        return state;
    const std::optional<QString> text = platform::TextFileFormat::decodeFile(*bytes);
    if (!text)
        return state;
    QStringList ingredients;
    // A recipe's lines are gathered until the next R or the end of the file, then joined into it.
    // So this runs before a new recipe is added, and once more after the loop for the last one.
    const auto finish = [&] {
        if (!state.recipes.empty())
            state.recipes.back().ingredients = ingredients.join(QStringLiteral("\r\n"));
        ingredients.clear();
    };
    for (const QString& line : text->split(u'\n')) {
        // Accepts lines ending in CR LF or in LF alone.
        const QString l = line.endsWith(u'\r') ? line.chopped(1) : line;
        // The size test must come before l[1] is read. A tag and tab alone pass, so an empty
        // ingredient line survives being saved.
        if (l.size() < 2 || l[1] != u'\t')
            continue;
        const QString value = l.sliced(2);
        switch (l[0].unicode()) {
        case u'R':
            finish();
            state.recipes.push_back({value, QString()});
            break;
        case u'I':
            if (!state.recipes.empty())
                ingredients << value;
            break;
        case u'B':
            state.bought << value;
            break;
        default:
            break;
        }
    }
    finish();
    return state;
}

void writeShoppingFile(const QString& path, const ShoppingState& state)
{
    QString text;
    for (const ListedRecipe& r : state.recipes) {
        text += QStringLiteral("R\t") + oneLine(r.name) + QStringLiteral("\r\n");
        for (const QString& line : r.ingredients.split(QStringLiteral("\r\n")))
            text += QStringLiteral("I\t") + oneLine(line) + QStringLiteral("\r\n");
    }
    for (const QString& key : state.bought)
        text += QStringLiteral("B\t") + oneLine(key) + QStringLiteral("\r\n");
    platform::AtomicFile file(path);
    // throwErrno follows at once, before another call can change errno.
    if (!file.open())
        platform::throwErrno();
    file.write(platform::TextFileFormat::encodeFile(text));
    file.commit();
}

} // namespace kitchen
