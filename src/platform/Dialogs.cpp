/*
 * Wraps the implementation's file choosers so that chosen paths come back absolute and the current
 * directory follows the choice; a cancelled or empty choice changes nothing.
 */
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {

std::optional<QString> settle(std::optional<QString> chosen)
{
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // Resolved before the directory changes: from /home, b/x.txt is /home/b/x.txt, but after the
    // move to /home/b it would become /home/b/b/x.txt.
    const QString full = QFileInfo(*chosen).absoluteFilePath();
    QDir::setCurrent(QFileInfo(full).absolutePath());
    return full;
}

} // namespace

QString boxCaption(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Error:
        return QStringLiteral("Error");
    case BoxKind::Information:
        return QStringLiteral("Information");
    case BoxKind::Confirm:
        return QStringLiteral("Confirm");
    }
    return {};
}

std::optional<QString> Dialogs::openFile(const FileDialogSpec& options)
{
    return settle(chooseOpenFile(options));
}

std::optional<QString> Dialogs::saveFile(const FileDialogSpec& options)
{
    return settle(chooseSaveFile(options));
}

QStringList Dialogs::openFiles(const FileDialogSpec& options)
{
    QStringList out;
    for (const QString& chosen : chooseOpenFiles(options)) {
        if (!chosen.isEmpty())
            out << QFileInfo(chosen).absoluteFilePath();
    }
    // Changed once, after the loop, so that relative names all resolve against the same folder;
    // the first file decides.
    if (!out.isEmpty())
        QDir::setCurrent(QFileInfo(out.constFirst()).absolutePath());
    return out;
}

} // namespace platform
