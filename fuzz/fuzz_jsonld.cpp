// The JSON-LD reader on any bytes: no crash, no hang (nesting of any depth), every recipe fit
// for a recipe file (ImportCheck.h); a failure or a recipe, never neither.

#include "ImportCheck.h"

#include "interchange/JsonLdReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    interchange::ReadLimits limits;
    limits.fieldChars = 1500;
    limits.depth = 16;
    int recipes = 0;
    const auto s = interchange::readJsonLd(
        bytes,
        [&](interchange::ImportedRecipe&& r) {
            fuzz::checkImported(r, limits);
            ++recipes;
            return true;
        },
        limits, QStringLiteral("https://example.org/"));
    FUZZ_CHECK(s.failure.has_value() == (recipes == 0 && s.skipped.isEmpty()));
    return 0;
}
