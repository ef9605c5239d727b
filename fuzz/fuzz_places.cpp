// The book's lists of places (elsewhere.ini, folders.ini): any bytes give full paths only, each
// once, none holding a line break; what the writer makes of them reads back as the same list.

#include "Check.h"

#include "collection/Places.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList paths = collection::Places::parsePaths(bytes);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& p = paths[i];
        FUZZ_CHECK(p.startsWith(QLatin1Char('/')));
        FUZZ_CHECK(!p.contains(QLatin1Char('\n')) && !p.contains(QLatin1Char('\r')));
        FUZZ_CHECK(paths.indexOf(p) == i);
    }
    const QByteArray written = collection::Places::pathsBytes(paths);
    FUZZ_CHECK(collection::Places::parsePaths(written) == paths);
    FUZZ_CHECK(collection::Places::pathsBytes(collection::Places::parsePaths(written)) == written);
    return 0;
}
