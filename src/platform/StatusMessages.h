#pragma once
// A status bar's messages, told to a screen reader: a status bar draws its message itself and
// gives a screen reader nothing to read, so "The file of ... was changed by another program"
// and the like would be seen but never heard. The bar's accessible name follows its message (and
// a screen reader hears of each change); with no message it has none.

class QStatusBar;

namespace platform {

void tellMessagesToScreenReaders(QStatusBar& bar);

} // namespace platform
