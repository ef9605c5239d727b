// The Gourmet XML reader on any bytes: no crash, no hang, nesting and entities within their bounds,
// every recipe fit for a recipe file (ImportCheck.h). (Read a byte at a time, QXmlStreamReader
// parses incrementally and may stop elsewhere on broken input; files are read whole.)

#include "ImportCheck.h"

#include "interchange/XmlRecipeReader.h"

#include <QBuffer>

namespace {

QList<recipe::RecipeFields> read(QIODevice& device, const interchange::ReadLimits& limits)
{
    QList<recipe::RecipeFields> out;
    interchange::readXmlRecipes(
        device, interchange::XmlFormat::Gourmet,
        [&](interchange::ImportedRecipe&& r) {
            fuzz::checkImported(r, limits);
            out << r.fields;
            return true;
        },
        limits);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    interchange::ReadLimits limits;
    limits.recipeBytes = 2000;
    limits.fieldChars = 1500;
    limits.depth = 16;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    read(buffer, limits);
    return 0;
}
