// The MasterCook reader on any bytes: no crash, no hang, every recipe fit for a recipe file
// (ImportCheck.h), and the same recipes read at once and a byte per read.

#include "ImportCheck.h"

#include "interchange/MasterCookReader.h"

#include <QBuffer>

namespace {

QList<recipe::RecipeFields> read(QIODevice& device, const interchange::ReadLimits& limits,
                                 QStringList& skipped)
{
    QList<recipe::RecipeFields> out;
    const auto s = interchange::readMasterCook(
        device,
        [&](interchange::ImportedRecipe&& r) {
            fuzz::checkImported(r, limits);
            out << r.fields;
            return true;
        },
        limits);
    for (const auto& p : s.skipped) {
        FUZZ_CHECK(!p.text.isEmpty());
        skipped << p.text;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    interchange::ReadLimits limits;
    limits.lineBytes = 300;
    limits.recipeBytes = 2000;
    limits.fieldChars = 1500;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList skippedWhole;
    const auto whole = read(buffer, limits, skippedWhole);
    fuzz::TrickleDevice trickle(bytes);
    QStringList skippedBytewise;
    const auto bytewise = read(trickle, limits, skippedBytewise);
    FUZZ_CHECK(whole == bytewise);
    FUZZ_CHECK(skippedWhole == skippedBytewise);
    return 0;
}
