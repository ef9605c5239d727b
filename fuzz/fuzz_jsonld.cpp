// The JSON-LD reader on any bytes: no crash, no hang (nesting of any depth), every recipe fit
// for a recipe file (ImportCheck.h); a failure or a recipe, never neither.

#include "ImportCheck.h"

#include "interchange/JsonLdReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::checkDocument(data, size, interchange::readJsonLd);
    return 0;
}
