// The ingredient line reader on any text: no crash and no hang, a line in which it finds no
// quantity comes back unchanged from scaling and converting, and a found quantity lies inside
// the line.

#include "Check.h"

#include "kitchen/IngredientLine.h"
#include "kitchen/Scale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the factor; the rest is the line, as UTF-8.
    static constexpr kitchen::Amount kFactors[] = {{1, 2}, {2, 1}, {3, 1}, {2, 3}, {7, 8}};
    const kitchen::Amount factor = kFactors[data[0] % 5];
    const bool convert = data[0] & 0x80;
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const std::vector<kitchen::Found> found = kitchen::readLine(line);
    for (const kitchen::Found& f : found) {
        FUZZ_CHECK(f.amountStart >= 0 && f.amountStart < f.amountEnd);
        FUZZ_CHECK(f.amountEnd <= line.size());
        FUZZ_CHECK(f.unitStart < 0 || (f.unitStart >= f.amountEnd && f.unitEnd <= line.size()));
    }
    const QString scaled = kitchen::scaleLine(line, {factor, convert});
    if (found.empty())
        FUZZ_CHECK(scaled == line);
    return 0;
}
