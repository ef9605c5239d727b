/*
 * Turns three on/off toggles into the bytes of mjl.ini and back. The parser and the formatter work
 * on bytes alone and must agree on the order: toolbar, hints, status bar. Reading swallows I/O
 * errors, while writing asks the user when the file won't open and lets other errors through to
 * the caller.
 */
#include "app/ViewSettings.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/IoError.h"
#include "platform/ProgramDir.h"
#include "platform/SmallFile.h"

namespace app {
namespace {

QString settingsPath()
{
    return platform::programDir() + QStringLiteral("/mjl.ini");
}
const QString kCannotWrite =
    QStringLiteral("File could not be written to!  Please make sure you have enough drive space.");

} // namespace

ViewToggles parseViewSettings(const QByteArray& bytes)
{
    // Toggles start off, so whatever the bytes don't reach stays off: '1', byte 26, '1' gives on,
    // off, off, and so does a lone '1'.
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
    const QString path = settingsPath();
    // Only the first three bytes count.
    std::optional<QByteArray> head;
    try {
        head = platform::readSmallFile(path, 3);
    } catch (const platform::IoError&) {
        return std::nullopt;
    }
    if (head)
        return parseViewSettings(*head);
    platform::AtomicFile created(path);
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
        // Done afresh on each retry, and outside any try block, so an IoError from here ends the
        // loop and reaches the caller.
        platform::enterProgramDir();
        platform::AtomicFile out(settingsPath());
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
