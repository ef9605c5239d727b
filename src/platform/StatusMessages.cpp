/*
 * Copies the text of each messageChanged signal into the accessible name; the bar is also the
 * connection's context, so the captured reference cannot outlive it.
 */
#include "platform/StatusMessages.h"

#include <QStatusBar>

namespace platform {

void tellMessagesToScreenReaders(QStatusBar& bar)
{
    QObject::connect(&bar, &QStatusBar::messageChanged, &bar,
                     [&bar](const QString& message) { bar.setAccessibleName(message); });
}

} // namespace platform
