// The KRecipes XML reader on any bytes (XmlCheck.h).

#include "XmlCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::checkXml(data, size, interchange::XmlFormat::KRecipes);
    return 0;
}
