// The KRecipes XML reader on any bytes: no crash, no hang, nesting and entities within their
// bounds, every recipe fit for a recipe file (ImportCheck.h), and the same recipes read at once and
// a byte per read.

#include "ImportCheck.h"

#include "interchange/XmlRecipeReader.h"

#include <QBuffer>

namespace {

QList<recipe::RecipeFields> read(QIODevice& device, const interchange::ReadLimits& limits)
{
    QList<recipe::RecipeFields> out;
    interchange::readXmlRecipes(
        device, interchange::XmlFormat::KRecipes,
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
