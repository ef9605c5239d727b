// The web page reader on any bytes: the HTML parsed and its JSON-LD scripts read with no crash
// or hang, every recipe fit for a recipe file (ImportCheck.h). Inputs begin as a page and
// carry a JSON-LD script often, so that the parser and the JSON reader both see them.

#include "ImportCheck.h"

#include "interchange/HtmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    interchange::ReadLimits limits;
    limits.fieldChars = 1500;
    limits.depth = 16;
    int recipes = 0;
    const auto s = interchange::readHtml(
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
