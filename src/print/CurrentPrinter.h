#pragma once
// The printer that the print and printer setup dialogs choose. It stays current for the rest of
// the run, with everything chosen for it, also after a job of it failed.

#include <QPrinter>
#include <memory>

namespace print {

class CurrentPrinter
{
public:
    // Made on first use: asking the print system for its printers takes a while, and a session
    // that never prints need not wait for it at start-up.
    QPrinter& get();

    // A printer whose job failed refuses every later one. After such a job it is made afresh on
    // the same printer with the same setup (paper, orientation, margins, copies, colour, sides,
    // output file), so the user can try again once the problem is fixed. After a good job, or
    // before any, nothing changes.
    void recover();

private:
    std::unique_ptr<QPrinter> printer_;
};

} // namespace print
