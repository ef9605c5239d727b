// The kitchen's work on free text: a recipe of 1,000 ingredient lines scaled by 3, and a shopping
// list made of 500 recipes of 12 lines each, each against a plain loop over the same lines that
// splits the text and copies every line.

#include "../support/Peak.h"
#include "kitchen/Scale.h"
#include "kitchen/ShoppingList.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLines = 1000;
constexpr int kRecipes = 500;
constexpr int kLinesPerRecipe = 12;
// Each side's best of many rounds, taken in turn, so that a moment when the machine is busy
// slows one round of both sides rather than deciding the result.
constexpr int kRounds = 30;
// Each measurement repeats its work so that it lasts long enough to time.
constexpr int kScaleRepeats = 50;
constexpr int kListRepeats = 5;

// Ingredient lines in the forms cooks write, in the languages the program's users write in;
// "%1" makes each ingredient's name one of many.
const char* const kForms[] = {
    "2 cups flour %1",      "1½ tbsp olive oil %1",
    "200 g butter %1",      "1 1/2 tsp salt %1",
    "2-3 cloves garlic %1", "salt to taste %1",
    "0,5 l Milch %1",       "2 EL Zucker %1",
    "3/4 c. sugar %1",      "1 pinch nutmeg %1",
    "2 to 3 onions %1",     "250 ml cream %1",
    "1 kg potatoes %1",     "4 eggs %1",
    "1 lb beef %1",         "2 łyżki mąki %1",
    "1 ст. л. сахара %1",   "Sauce %1:",
    "  1 1/2 c  flour %1",  "½ cucchiaio sale %1",
};
constexpr int kFormCount = int(sizeof kForms / sizeof *kForms);

QString lineAt(int i, int names)
{
    return QString::fromUtf8(kForms[i % kFormCount]).arg(i % names);
}

QString recipeText(int lines, int first, int names)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << lineAt(first + i, names);
    return out.join(QStringLiteral("\r\n"));
}

// The baseline: the text split into its lines, and each line copied.
qsizetype splitAndCopy(const QString& text)
{
    qsizetype total = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        QString copy(line.constData(), line.size());
        total += copy.size();
    }
    return total;
}

template <typename F> double best(F work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main()
{
    // The recipe: every form, its names many, so that no two lines are alike.
    const QString recipe = recipeText(kLines, 0, kLines);
    const kitchen::ScaleOptions byThree{kitchen::Amount{3, 1}};
    // The list: 500 recipes drawing on 60 ingredients, so that most lines merge.
    std::vector<kitchen::ListedRecipe> recipes;
    for (int r = 0; r < kRecipes; ++r)
        recipes.push_back(
            {QStringLiteral("Recipe %1").arg(r), recipeText(kLinesPerRecipe, r * 7, 60)});

    double scaleOurs = 1e9, scaleBase = 1e9, listOurs = 1e9, listBase = 1e9;
    qsizetype sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        scaleOurs = std::min(scaleOurs, best([&] {
                                 for (int n = 0; n < kScaleRepeats; ++n)
                                     sink += kitchen::scaleIngredients(recipe, byThree).size();
                             }));
        scaleBase = std::min(scaleBase, best([&] {
                                 for (int n = 0; n < kScaleRepeats; ++n)
                                     sink += splitAndCopy(recipe);
                             }));
        listOurs = std::min(listOurs, best([&] {
                                for (int n = 0; n < kListRepeats; ++n)
                                    sink += qsizetype(kitchen::shoppingLines(recipes).lines.size());
                            }));
        listBase = std::min(listBase, best([&] {
                                for (int n = 0; n < kListRepeats; ++n)
                                    for (const kitchen::ListedRecipe& r : recipes)
                                        sink += splitAndCopy(r.ingredients);
                            }));
    }

    // What was measured did the work: the lines scaled, the list merged.
    const QString scaled = kitchen::scaleIngredients(recipe, byThree);
    const auto lines = kitchen::shoppingLines(recipes).lines;
    if (!scaled.startsWith(QStringLiteral("6 cups flour 0\r\n4½ tbsp olive oil 1\r\n")) ||
        lines.empty() || lines.size() >= size_t(kRecipes * kLinesPerRecipe) / 4 || sink == 0) {
        std::fprintf(stderr, "bench_kitchen: the work was not done (%lld list lines)\n",
                     (long long)lines.size());
        return 1;
    }
    std::printf("BENCH scale 1,000 ingredient lines|%.4f|%.4f|%ld\n", scaleOurs, scaleBase,
                peakKiB());
    std::printf("BENCH shopping list of 500 recipes|%.4f|%.4f|%ld\n", listOurs, listBase,
                peakKiB());
    return 0;
}
