#include "app/ViewSettings.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"

#include <QFile>
#include <QFileInfo>

namespace app {
namespace {

const QString kFile = QStringLiteral("mjl.ini");
const QString kCannotWrite =
    QStringLiteral("File could not be written to!  Please make sure you have enough drive space.");

} // namespace

ViewToggles parseViewSettings(const QByteArray& bytes)
{
    bool on[3] = {false, false, false};
    for (int i = 0; i < 3 && i < bytes.size(); ++i) {
        if (bytes[i] == char(26))
            break;
        on[i] = bytes[i] == '1';
    }
    return {on[0], on[1], on[2]};
}

QByteArray viewSettingsBytes(const ViewToggles& t)
{
    QByteArray out;
    out.append(t.toolbar ? '1' : '0');
    out.append(t.hints ? '1' : '0');
    out.append(t.statusBar ? '1' : '0');
    return out;
}

std::optional<ViewToggles> readViewSettingsFile()
{
    try {
        platform::enterProgramDir();
    } catch (const platform::IoError&) {
        return std::nullopt;
    }
    QFile in(kFile);
    // Only a regular file is read: opening a named pipe would wait for a writer forever.
    if (QFileInfo(kFile).isFile() && in.open(QIODevice::ReadOnly)) {
        const QByteArray head = in.read(3);
        if (in.error() == QFileDevice::NoError)
            return parseViewSettings(head);
        return std::nullopt;
    }
    platform::AtomicFile created(kFile);
    if (created.open()) {
        try {
            created.write("111");
            created.commit();
        } catch (const platform::IoError&) {
            // Start-up goes on silently with everything on.
        }
    }
    return std::nullopt;
}

void writeViewSettingsFile(const ViewToggles& toggles, platform::Dialogs& dialogs)
{
    for (;;) {
        platform::enterProgramDir();
        platform::AtomicFile out(kFile);
        if (out.open()) {
            out.write(viewSettingsBytes(toggles));
            out.commit();
            return;
        }
        if (dialogs.message(platform::BoxKind::Error, kCannotWrite,
                            platform::Buttons::AbortRetry) != platform::Answer::Retry)
            return;
    }
}

} // namespace app
