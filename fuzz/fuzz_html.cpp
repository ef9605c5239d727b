// The web page reader on any bytes: the HTML parsed and its JSON-LD scripts read with no crash
// or hang, every recipe fit for a recipe file (ImportCheck.h). Inputs begin as a page and
// carry a JSON-LD script often, so that the parser and the JSON reader both see them.

#include "ImportCheck.h"

#include "interchange/HtmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::checkDocument(data, size, interchange::readHtml);
    return 0;
}
