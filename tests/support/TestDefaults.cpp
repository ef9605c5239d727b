// Linked into every test program (tests/CMakeLists.txt), and run before its main(): the program
// starts in the environment the tests are written for also when it is run by hand, outside
// CTest. Qt's offscreen platform, so that no display is needed; the C.UTF-8 locale; and a print
// system without a printer, as NoPrinters.cmake.in gives CTest's runs: the CUPS client asks a
// scheduler socket in the build tree where nothing listens and reads no client.conf or lpoptions
// of the machine's, so a print test never reaches the machine's printers. What the environment
// sets already is kept (QT_QPA_PLATFORM=xcb shows the windows on the display); a test that prints
// to a queue starts a scheduler of its own and points CUPS_SERVER there.

#include <cstdlib>
#include <sys/stat.h>

namespace {

void setUnlessSet(const char* name, const char* value)
{
    ::setenv(name, value, 0);
}

struct TestDefaults
{
    TestDefaults()
    {
        setUnlessSet("QT_QPA_PLATFORM", "offscreen");
        setUnlessSet("LC_ALL", "C.UTF-8");
        if (!std::getenv("CUPS_SERVER")) {
            ::mkdir(MARJOLET_NO_PRINTERS_DIR, 0755);
            ::setenv("CUPS_SERVER", MARJOLET_NO_PRINTERS_DIR "/cups.sock", 1);
            ::setenv("CUPS_SERVERROOT", MARJOLET_NO_PRINTERS_DIR, 1);
            // The machine's default printer means nothing to a scheduler that is not there.
            ::unsetenv("PRINTER");
            ::unsetenv("LPDEST");
        }
    }
};

const TestDefaults defaults;

} // namespace
