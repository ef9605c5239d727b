#pragma once
// The XML recipe readers (Gourmet, KRecipes) on any bytes, handed over whole: no crash, no hang,
// nesting and entities within their bounds, every recipe fit for a recipe file (ImportCheck.h).
// (Read a byte at a time, QXmlStreamReader parses incrementally and may stop elsewhere on broken
// input; files are read whole.)

#include "ImportCheck.h"

#include "interchange/XmlRecipeReader.h"

#include <QBuffer>

namespace fuzz {

inline void checkXml(const uint8_t* data, size_t size, interchange::XmlFormat format)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    interchange::ReadLimits limits = fuzzLimits();
    limits.recipeBytes = 2000;
    interchange::readXmlRecipes(
        buffer, format,
        [&](interchange::ImportedRecipe&& r) {
            checkImported(r, limits);
            return true;
        },
        limits);
}

} // namespace fuzz
