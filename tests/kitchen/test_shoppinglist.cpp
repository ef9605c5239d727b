// Merging the ingredients of the recipes chosen into one shopping list: the same ingredient in
// the same or a convertible unit is added up, everything else keeps a line of its own, and each
// line names the recipes it comes from.

#include "kitchen/ShoppingList.h"

#include <QTest>

using namespace kitchen;

namespace {

struct Case
{
    std::vector<ListedRecipe> recipes;
    QStringList lines; // "text (recipes)"
};

QStringList shown(const ShoppingList& list)
{
    QStringList out;
    for (const ShoppingLine& l : list.lines)
        out << l.text + QStringLiteral(" (") + list.recipesOf(l) + u')';
    return out;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<ListedRecipe>)

class TestShoppingList : public QObject
{
    Q_OBJECT
private slots:
    void merges_data()
    {
        QTest::addColumn<std::vector<ListedRecipe>>("recipes");
        QTest::addColumn<QStringList>("lines");
        const auto r = [](const char* name, const char* ingredients) {
            return ListedRecipe{QString::fromUtf8(name), QString::fromUtf8(ingredients)};
        };
        QTest::newRow("same unit: a count")
            << std::vector{r("Soup", "2 onions\r\n1 l stock"), r("Salad", "1 onion")}
            << QStringList{"3 onions (Soup, Salad)", "1 l stock (Soup)"};
        QTest::newRow("convertible units")
            << std::vector{r("Cake", "200 g butter"), r("Biscuits", "0.5 kg Butter")}
            << QStringList{"700 g butter (Cake, Biscuits)"};
        QTest::newRow("cups and tablespoons")
            << std::vector{r("Bread", "1 cup milk"), r("Sauce", "4 tbsp milk")}
            << QStringList{"1¼ cups milk (Bread, Sauce)"};
        QTest::newRow("fractions add exactly")
            << std::vector{r("A", "1/3 cup sugar"), r("B", "2/3 cup sugar"), r("C", "½ cup sugar")}
            << QStringList{"1 1/2 cups sugar (A, B, C)"};
        QTest::newRow("mass and volume stay apart")
            << std::vector{r("Cake", "100 g butter"), r("Toast", "2 tbsp butter")}
            << QStringList{"100 g butter (Cake)", "2 tbsp butter (Toast)"};
        QTest::newRow("a count and a weight stay apart")
            << std::vector{r("Soup", "2 onions"), r("Stew", "500 g onions")}
            << QStringList{"2 onions (Soup)", "500 g onions (Stew)"};
        QTest::newRow("another language stays apart")
            << std::vector{r("Kuchen", "2 EL Zucker"), r("Cake", "2 tbsp sugar")}
            << QStringList{"2 EL Zucker (Kuchen)", "2 tbsp sugar (Cake)"};
        QTest::newRow("no quantity: one line each text")
            << std::vector{r("Soup", "salt to taste\r\nDough:\r\n\r\n2 cloves garlic"),
                           r("Stew", "salt to taste\r\n1 clove garlic")}
            << QStringList{"salt to taste (Soup, Stew)", "3 cloves garlic (Soup, Stew)"};
        QTest::newRow("ranges stay as written")
            << std::vector{r("Soup", "2-3 carrots"), r("Stew", "2-3 carrots")}
            << QStringList{"2-3 carrots (Soup, Stew)"};
        QTest::newRow("case in another script")
            << std::vector{r("Борщ", "200 г Сахара"), r("Щи", "100 г сахара")}
            << QStringList{"300 г Сахара (Борщ, Щи)"};
        // A capital I with a dot lowers to two letters, an i and a combining dot, so the name
        // typed either way is one ingredient, and a plain "incir" another.
        QTest::newRow("a letter that lowers to two")
            << std::vector{r("Tatlı", "2 İncir"), r("Reçel", "1 i\u0307ncir\r\n1 incir")}
            << QStringList{"3 İncir (Tatlı, Reçel)", "1 incir (Reçel)"};
        QTest::newRow("decimal comma kept")
            << std::vector{r("Suppe", "1,5 l Milch"), r("Brei", "0,5 l Milch")}
            << QStringList{"2 l Milch (Suppe, Brei)"};
        // Lines repeated in a recipe, and two recipes of one name added with another between.
        QTest::newRow("each recipe named once")
            << std::vector{r("Soup", "1 onion\r\n1 onion"), r("Cake", "1 onion"),
                           r("Soup", "2 onions\r\nsalt\r\nsalt")}
            << QStringList{"5 onions (Soup, Cake)", "salt (Soup)"};
        // Three denominators whose product leaves 64 bits, though the sum in lowest terms does
        // not: 48 + 3 + 1 teaspoons, in thirds of a tablespoon.
        QTest::newRow("cup, tablespoon and teaspoon")
            << std::vector{r("Bread", "1 cup milk"), r("Sauce", "1 tbsp milk"),
                           r("Cake", "1 tsp milk")}
            << QStringList{"17⅓ tbsp milk (Bread, Sauce, Cake)"};
        // Twenty of these still fit in millilitres, in lowest terms only; the twenty-first would
        // not, and is left out of the total rather than wrapping it around.
        QStringList water;
        for (int n = 0; n < 21; ++n)
            water << QStringLiteral("999999999 quarts water");
        QTest::newRow("a line past what a total holds")
            << std::vector{ListedRecipe{QStringLiteral("Soup"), water.join(QStringLiteral("\r\n"))}}
            << QStringList{"19999999980 quarts water (Soup)"};
    }

    void merges()
    {
        QFETCH(std::vector<ListedRecipe>, recipes);
        QFETCH(QStringList, lines);
        QCOMPARE(shown(shoppingLines(recipes)), lines);
    }

    void plainTextShowsTicks()
    {
        const ShoppingList list =
            shoppingLines({{QStringLiteral("Soup"), QStringLiteral("2 onions\r\nsalt")}});
        QCOMPARE(shoppingText(list, {list.lines[0].key}),
                 QStringLiteral("[x] 2 onions  (Soup)\r\n[ ] salt  (Soup)\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestShoppingList)
#include "test_shoppinglist.moc"
