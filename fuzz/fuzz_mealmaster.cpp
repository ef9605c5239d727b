// The MealMaster reader on any bytes: no crash, no hang, every recipe fit for a recipe file
// (ImportCheck.h), a broken recipe skipped with a reason, and the same recipes whether the file
// comes in one read or a byte at a time.

#include "ImportCheck.h"

#include "interchange/MealMasterReader.h"

#include <QBuffer>

namespace {

struct Outcome
{
    QList<recipe::RecipeFields> fields;
    QStringList skipped;
    bool failed = false;
};

Outcome read(QIODevice& device, const interchange::ReadLimits& limits)
{
    Outcome out;
    const auto s = interchange::readMealMaster(
        device,
        [&](interchange::ImportedRecipe&& r) {
            fuzz::checkImported(r, limits);
            out.fields << r.fields;
            return true;
        },
        limits);
    for (const auto& p : s.skipped) {
        FUZZ_CHECK(!p.text.isEmpty());
        out.skipped << p.text;
    }
    out.failed = s.failure.has_value();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    interchange::ReadLimits limits;
    limits.lineBytes = 300; // small bounds, so that inputs of a few KiB reach them
    limits.recipeBytes = 2000;
    limits.fieldChars = 1500;

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const Outcome whole = read(buffer, limits);
    fuzz::TrickleDevice trickle(bytes);
    const Outcome bytewise = read(trickle, limits);
    FUZZ_CHECK(whole.fields == bytewise.fields);
    FUZZ_CHECK(whole.skipped == bytewise.skipped);
    FUZZ_CHECK(whole.failed == bytewise.failed);
    // A file without a header has no recipes, and the other way round.
    FUZZ_CHECK(whole.failed == (whole.fields.isEmpty() && whole.skipped.isEmpty()));
    return 0;
}
