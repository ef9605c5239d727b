// Ingredient lines as cooks write them, in every language and layout the reader knows: each
// scaled at ½, 2 and 3 exactly as a cook would write the result, and converted between metric
// and US measures. A line without a quantity is never changed.

#include "kitchen/IngredientLine.h"
#include "kitchen/Scale.h"

#include <QTest>

using namespace kitchen;

namespace {

// Passes ingredient lines to the kitchen functions and compares the results with the text a cook
// would write. One test looks at the parts readLine finds; scaling, conversion and lines without a
// quantity go through scaled(), which packs the factor and the conversion switch into ScaleOptions
// for scaleLine. Whole texts, stated servings and typed factors are tested directly on
// scaleIngredients, servingsIn and readNumber. A slot with a _data twin runs once for each row of
// that table. Amounts are fractions of whole numbers, so they are compared without a tolerance.
QString scaled(const QString& line, Amount factor, bool convert = false)
{
    return scaleLine(line, ScaleOptions{factor, convert});
}

// A MealMaster ingredient: seven columns of amount, a blank, two of unit, a blank, the rest.
QString column(const QString& amount, const QString& unit, const QString& rest)
{
    // column("1 1/2", "c", "flour") gives "  1 1/2 c  flour": the rest starts at the twelfth
    // character whatever the length of amount and unit, as long as they fit their columns.
    return amount.rightJustified(7) + u' ' + unit.leftJustified(2) + u' ' + rest;
}

} // namespace

class TestQuantities : public QObject
{
    Q_OBJECT
private slots:
    void readsQuantityAndUnit_data();
    void readsQuantityAndUnit();
    void scales_data();
    void scales();
    void converts_data();
    void converts();
    void linesWithoutQuantityStay_data();
    void linesWithoutQuantityStay();
    void multilineTextKeepsItsBreaks();
    void servings_data();
    void servings();
    void factors();
};

void TestQuantities::readsQuantityAndUnit_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    QTest::addColumn<qint64>("highNum"); // 0: no range
    // Not looked at when highNum is 0; such rows put 1 here.
    QTest::addColumn<qint64>("highDen");
    QTest::addColumn<QString>("unit"); // the unit's id, empty for none
    QTest::addColumn<QString>("rest"); // what follows the unit (or the amount)

    // Qt Test wants each value in exactly its column's type, so the parameters turn plain literals
    // into qint64 and QString.
    const auto row = [](const char* name, const QString& line, qint64 n, qint64 d, qint64 hn,
                        qint64 hd, const char* unit, const QString& rest) {
        QTest::newRow(name) << line << n << d << hn << hd << QString::fromUtf8(unit) << rest;
    };
    row("whole", "2 cups flour", 2, 1, 0, 1, "cup", " flour");
    row("decimal point", "1.5 kg potatoes", 3, 2, 0, 1, "kg", " potatoes");
    row("decimal comma", "1,5 l Milch", 3, 2, 0, 1, "l", " Milch");
    row("fraction", "1/2 tsp salt", 1, 2, 0, 1, "tsp", " salt");
    row("vulgar", "¾ cup milk", 3, 4, 0, 1, "cup", " milk");
    row("mixed ascii", "1 1/2 cups sugar", 3, 2, 0, 1, "cup", " sugar");
    row("mixed vulgar", "1½ tbsp oil", 3, 2, 0, 1, "tbsp", " oil");
    // Two and a third is (2 × 3 + 1) / 3 = 7/3. The dot belongs to the unit, or the rest would
    // begin with it.
    row("mixed vulgar apart", "2 ⅓ c. oats", 7, 3, 0, 1, "cup", " oats");
    row("range dash", "2-3 eggs", 2, 1, 3, 1, "", " eggs");
    row("range words", "2 to 3 cloves garlic", 2, 1, 3, 1, "clove", " garlic");
    row("attached unit", "200g Butter", 200, 1, 0, 1, "g", " Butter");
    // Case decides here: T is a tablespoon and, in the next row, t a teaspoon.
    row("capital T", "2 T butter", 2, 1, 0, 1, "tbsp", " butter");
    row("small t", "1 t baking soda", 1, 1, 0, 1, "tsp", " baking soda");
    row("pinch", "1 pinch nutmeg", 1, 1, 0, 1, "pinch", " nutmeg");
    // The dash is a bullet and not a minus sign: the amount is plus 3.
    row("bullet", "- 3 oz chocolate", 3, 1, 0, 1, "oz", " chocolate");
    row("pounds", "2 lbs beef", 2, 1, 0, 1, "lb", " beef");
    row("pint", "1 pint cream", 1, 1, 0, 1, "pint", " cream");
    row("quart", "1 qt stock", 1, 1, 0, 1, "quart", " stock");
    row("dl", "3 dl Sahne", 3, 1, 0, 1, "dl", " Sahne");
    row("cl", "4 cl rhum", 4, 1, 0, 1, "cl", " rhum");
    // The longer spelling has to win: "c." alone is a cup, as in "2 ⅓ c. oats".
    row("french spoon", "2 c. à s. d'huile", 2, 1, 0, 1, "spoon", " d'huile");
    row("french small spoon", "1 c. à c. de sel", 1, 1, 0, 1, "small spoon", " de sel");
    row("german EL", "2 EL Zucker", 2, 1, 0, 1, "spoon", " Zucker");
    row("german TL", "½ TL Salz", 1, 2, 0, 1, "small spoon", " Salz");
    row("german Zehen", "2-3 Zehen Knoblauch", 2, 1, 3, 1, "clove", " Knoblauch");
    row("spanish", "2 cucharadas de aceite", 2, 1, 0, 1, "spoon", " de aceite");
    row("italian", "1 cucchiaio di olio", 1, 1, 0, 1, "spoon", " di olio");
    row("italian small", "2 cucchiaini di zucchero", 2, 1, 0, 1, "small spoon", " di zucchero");
    row("polish", "2 łyżki mąki", 2, 1, 0, 1, "spoon", " mąki");
    row("polish small", "½ łyżeczki soli", 1, 2, 0, 1, "small spoon", " soli");
    row("russian", "1 ст. л. сахара", 1, 1, 0, 1, "spoon", " сахара");
    row("russian small", "2 ч. л. соли", 2, 1, 0, 1, "small spoon", " соли");
    row("russian grams", "300 г муки", 300, 1, 0, 1, "g", " муки");
    row("no unit", "3 eggs", 3, 1, 0, 1, "", " eggs");
    // A unit must be a whole word, or the t of tomatoes would be read as a teaspoon.
    row("word that begins like a unit", "2 tomatoes", 2, 1, 0, 1, "", " tomatoes");
    // The unit's end lies after the blank that pads "c" to two columns, so the rest begins with
    // one blank and not two.
    row("mealmaster", column("1 1/2", "c", "flour"), 3, 2, 0, 1, "cup", " flour");
    // "lg" gives no unit, yet it fills the unit column and is not part of the rest.
    row("mealmaster no unit", column("2", "lg", "eggs"), 2, 1, 0, 1, "", " eggs");
    row("mealmaster range", column("2-3", "tb", "honey"), 2, 1, 3, 1, "tbsp", " honey");
}

void TestQuantities::readsQuantityAndUnit()
{
    QFETCH(QString, line);
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    QFETCH(qint64, highNum);
    QFETCH(qint64, highDen);
    QFETCH(QString, unit);
    QFETCH(QString, rest);
    const std::vector<Found> found = readLine(line);
    // A line can hold more than one quantity, hence the vector. A failed comparison leaves the
    // test, so front() below is never called on an empty one.
    QCOMPARE(found.size(), size_t(1));
    const Found& f = found.front();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(f.quantity.low, (Amount{num, den}));
    QCOMPARE(f.quantity.high.has_value(), highNum != 0);
    if (highNum)
        QCOMPARE(*f.quantity.high, (Amount{highNum, highDen}));
    QCOMPARE(f.unit ? QString::fromUtf8(f.unit->id) : QString(), unit);
    // unitEnd is negative when there is nothing to step over after the amount. It can be set
    // without a unit, as for "lg", so it is tested here and not f.unit.
    const qsizetype restFrom = f.unitEnd >= 0 ? f.unitEnd : f.amountEnd;
    QCOMPARE(line.sliced(restFrom), rest);
}

void TestQuantities::scales_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("twice");
    QTest::addColumn<QString>("thrice");

    const auto row = [](const char* name, const QString& line, const QString& half,
                        const QString& twice, const QString& thrice) {
        QTest::newRow(name) << line << half << twice << thrice;
    };
    // The unit follows the new amount: half of 2 cups is "1 cup".
    row("cups", "2 cups flour", "1 cup flour", "4 cups flour", "6 cups flour");
    // Fractions keep the style of the line: "1 1/2" halves to "3/4", while "1½" in the next row
    // halves to "¾".
    row("mixed ascii", "1 1/2 cups sugar", "3/4 cup sugar", "3 cups sugar", "4 1/2 cups sugar");
    row("mixed vulgar", "1½ tbsp oil", "¾ tbsp oil", "3 tbsp oil", "4½ tbsp oil");
    row("a third", "1/3 cup milk", "1/6 cup milk", "2/3 cup milk", "1 cup milk");
    row("vulgar", "½ tsp salt", "¼ tsp salt", "1 tsp salt", "1½ tsp salt");
    // A whole number shows no style of its own, and its half is written with the single character
    // ½.
    row("whole to a fraction", "3 eggs", "1½ eggs", "6 eggs", "9 eggs");
    row("grams stay grams", "200g Butter", "100g Butter", "400g Butter", "600g Butter");
    row("whole grams", "100 g Mehl", "50 g Mehl", "200 g Mehl", "300 g Mehl");
    // Half is 12.5; grams are written whole, and the half is rounded up.
    row("grams round", "25 g yeast", "13 g yeast", "50 g yeast", "75 g yeast");
    row("kilograms in decimals", "1.5 kg potatoes", "0.75 kg potatoes", "3 kg potatoes",
        "4.5 kg potatoes");
    row("decimal comma", "1,5 l Milch", "0,75 l Milch", "3 l Milch", "4,5 l Milch");
    // Litres take decimals even where the line had a whole number: 0.5 and not ½.
    row("litres", "1 l water", "0.5 l water", "2 l water", "3 l water");
    // Both ends are scaled on their own: 2 and 3 halved are 1 and 1½. The dash stays, as does the
    // "to" of the next row.
    row("range", "2-3 Zehen Knoblauch", "1-1½ Zehen Knoblauch", "4-6 Zehen Knoblauch",
        "6-9 Zehen Knoblauch");
    row("range words", "2 to 3 eggs", "1 to 1½ eggs", "4 to 6 eggs", "6 to 9 eggs");
    row("pinch", "1 pinch salt", "½ pinch salt", "2 pinches salt", "3 pinches salt");
    row("french", "1 c. à s. d'huile", "½ c. à s. d'huile", "2 c. à s. d'huile",
        "3 c. à s. d'huile");
    row("german", "2 EL Zucker", "1 EL Zucker", "4 EL Zucker", "6 EL Zucker");
    row("italian", "1 cucchiaio di olio", "½ cucchiaio di olio", "2 cucchiai di olio",
        "3 cucchiai di olio");
    row("spanish", "2 tazas de harina", "1 taza de harina", "4 tazas de harina",
        "6 tazas de harina");
    // Polish has three forms here: łyżka for 1, łyżki for 2 and 4, łyżek for 6.
    row("polish", "2 łyżki mąki", "1 łyżka mąki", "4 łyżki mąki", "6 łyżek mąki");
    // In Russian a half takes the same form as 2 and 3, стакана.
    row("russian", "1 стакан молока", "½ стакана молока", "2 стакана молока", "3 стакана молока");
    // The new amount is padded to seven columns again, so that the unit and the rest stay where
    // they were.
    row("mealmaster", column("1 1/2", "c", "flour"), column("3/4", "c", "flour"),
        column("3", "c", "flour"), column("4 1/2", "c", "flour"));
    // The second ingredient starts after 41 characters. Both are scaled, and the first must keep
    // its width or the second would move. In columns, half of 1 is "1/2" and not ½.
    row("mealmaster two columns",
        column("2", "lg", "eggs").leftJustified(41) + column("1", "ts", "vanilla"),
        column("1", "lg", "eggs").leftJustified(41) + column("1/2", "ts", "vanilla"),
        column("4", "lg", "eggs").leftJustified(41) + column("2", "ts", "vanilla"),
        column("6", "lg", "eggs").leftJustified(41) + column("3", "ts", "vanilla"));
}

void TestQuantities::scales()
{
    QFETCH(QString, line);
    QFETCH(QString, half);
    QFETCH(QString, twice);
    QFETCH(QString, thrice);
    QCOMPARE(scaled(line, {1, 2}), half);
    QCOMPARE(scaled(line, {2, 1}), twice);
    QCOMPARE(scaled(line, {3, 1}), thrice);
}

void TestQuantities::converts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("converted");
    // A US cup is about 236.6 ml, which becomes 235, a multiple of five.
    QTest::newRow("cup to ml") << "1 cup milk"
                               << "235 ml milk";
    QTest::newRow("tbsp to ml") << "1 tbsp oil"
                                << "15 ml oil";
    QTest::newRow("ounces to grams") << "8 oz cheese"
                                     << "225 g cheese";
    QTest::newRow("pounds to kilograms") << "3 lb pork"
                                         << "1.36 kg pork";
    QTest::newRow("ml to a cup") << "250 ml milk"
                                 << "1 cup milk";
    // 1500 ml is about 6.34 cups. The result is given in eighths: 6⅜ is 6.375.
    QTest::newRow("litres to cups") << "1,5 l Milch"
                                    << "6⅜ cups Milch";
    // EL becomes tbsp with its number unchanged, whereas tbsp itself becomes millilitres, as
    // above.
    QTest::newRow("spoon to tbsp") << "1 EL Öl"
                                   << "1 tbsp Öl";
    QTest::newRow("grams to a pound") << "500 g flour"
                                      << "1 lb flour";
    QTest::newRow("grams to ounces") << "100 g chocolate"
                                     << "3½ oz chocolate";
    // Each end is rounded on its own: about 473 becomes 475 and about 710 stays 710.
    QTest::newRow("a range") << "2-3 cups water"
                             << "475-710 ml water";
    QTest::newRow("pieces stay") << "2 cloves garlic"
                                 << "2 cloves garlic";
    QTest::newRow("mealmaster") << column("1", "c", "sugar") << column("235", "ml", "sugar");
}

void TestQuantities::converts()
{
    QFETCH(QString, line);
    QFETCH(QString, converted);
    // With a factor of one, whatever changes comes from the conversion.
    QCOMPARE(scaled(line, {1, 1}, true), converted);
}

void TestQuantities::linesWithoutQuantityStay_data()
{
    QTest::addColumn<QString>("line");
    // Several of these do begin with a number: that of a step, a temperature, a size in inches, a
    // fraction over zero and a number of thirteen digits. None of them may be taken for an amount.
    for (const char* line :
         {"salt to taste", "Dough:", "", "   ", "1. Preheat the oven", "350°F oven",
          "1/2-inch pieces of ginger", "1/0 cup nothing", "1234567890123 grains of rice",
          "two eggs", "MMMMM----- Filling", "ein Ei"})
        QTest::newRow(line) << QString::fromUtf8(line);
}

void TestQuantities::linesWithoutQuantityStay()
{
    QFETCH(QString, line);
    QVERIFY(readLine(line).empty());
    // Tripled and converted at once, so that either would show if it touched the line.
    QCOMPARE(scaled(line, {3, 1}, true), line);
}

void TestQuantities::multilineTextKeepsItsBreaks()
{
    const QString text = QStringLiteral("Dough:\r\n2 cups flour\r\nsalt to taste\r\n\r\n1 egg");
    // Line breaks and the empty line come back as they were. Only units change their form with the
    // amount, so "egg" stays "egg" after 2.
    QCOMPARE(scaleIngredients(text, ScaleOptions{{2, 1}, false}),
             QStringLiteral("Dough:\r\n4 cups flour\r\nsalt to taste\r\n\r\n2 egg"));
    QCOMPARE(scaleIngredients(u"", ScaleOptions{{2, 1}, false}), QString());
}

void TestQuantities::servings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("servings"); // 0: none stated
    QTest::newRow("serves") << "Bake for an hour.\r\nServes 4" << 4;
    QTest::newRow("yield") << "Yield: 6 servings\r\nMix well." << 6;
    QTest::newRow("servings count") << "12 servings" << 12;
    QTest::newRow("german") << "Für 4 Personen" << 4;
    QTest::newRow("french") << "Pour 6 personnes" << 6;
    // The first statement in the text counts, even when a later one gives another number.
    QTest::newRow("first wins") << "Serves 2\r\nMakes 8" << 2;
    QTest::newRow("none") << "Mix and bake." << 0;
}

void TestQuantities::servings()
{
    QFETCH(QString, text);
    QFETCH(int, servings);
    // value_or turns "nothing stated" into the 0 that the table uses for it.
    QCOMPARE(servingsIn(text).value_or(0), servings);
}

void TestQuantities::factors()
{
    QCOMPARE(readNumber(u"½"), (Amount{1, 2}));
    QCOMPARE(readNumber(u" 2 "), (Amount{2, 1}));
    // 1.5 and 1 1/2 give the same Amount, 3/2.
    QCOMPARE(readNumber(u"1.5"), (Amount{3, 2}));
    QCOMPARE(readNumber(u"1 1/2"), (Amount{3, 2}));
    QCOMPARE(readNumber(u"3/4"), (Amount{3, 4}));
    QVERIFY(!readNumber(u"two"));
    // The whole text must be a number; only blanks around it are allowed.
    QVERIFY(!readNumber(u"2x"));
    QVERIFY(!readNumber(u"1/0"));
}

QTEST_GUILESS_MAIN(TestQuantities)
#include "test_quantities.moc"
