// The view settings reader: any bytes give the toggles a plain reading of the rules gives (the
// first three bytes count, '1' is on and anything else off, a byte 26 ends what is readable),
// and what the writer makes of them reads back as the same toggles.

#include "Check.h"

#include "app/ViewSettings.h"

namespace {

bool same(const app::ViewToggles& a, const app::ViewToggles& b)
{
    return a.toolbar == b.toolbar && a.hints == b.hints && a.statusBar == b.statusBar;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool on[3] = {false, false, false};
    for (size_t i = 0; i < 3 && i < size && data[i] != 26; ++i)
        on[i] = data[i] == '1';

    const app::ViewToggles toggles = app::parseViewSettings(bytes);
    FUZZ_CHECK(same(toggles, app::ViewToggles{on[0], on[1], on[2]}));

    const QByteArray written = app::viewSettingsBytes(toggles);
    FUZZ_CHECK(written.size() == 3);
    FUZZ_CHECK(same(app::parseViewSettings(written), toggles));
    return 0;
}
