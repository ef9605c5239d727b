#pragma once
// What a recovery file keeps of a recipe window with unsaved changes: its five fields, the file
// it belongs to (if any), and when the user last changed it.
//
// The file's form, each part on a line of its own:
//
//     MJLRECOVERY 1            the mark and the form's version
//     1767225600000            when last typed, in milliseconds since 1970 (UTC)
//     1                        1: the window was bound to the file below; 0: it had none
//     23                       the file's path: its length in bytes, then the bytes
//     /home/anne/tea.txt
//     1                        1: the file as the window last read or wrote it follows; 0: none
//     2049                       its device,
//     1311862                    inode,
//     58                         size,
//     1767225000123456789        time of last change to its bytes and
//     1767225000123456789        to its status, in nanoseconds since 1970,
//     9c1f...                    and SHA-256 of its bytes, in hexadecimal
//     58                       the recipe, in the recipe file's own form: its length, then it
//     ...
//     3f1e...                  SHA-256 of every byte before this line, in hexadecimal
//
// A file cut short, changed or of another form fails the checksum or the layout and is never
// taken for a recipe; a file of a later version is left for the program that wrote it.

#include "recipe/RecipeFields.h"
#include "recipe/watch/DiskStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace recovery {

struct Record
{
    recipe::RecipeFields fields;
    // The window's recipe file, and whether the window was bound to it (Save writes there).
    QString path;
    bool bound = false;
    // When the user last changed the window, in milliseconds since 1970 (UTC).
    qint64 typedAt = 0;
    // The file as the window last read or wrote it, if it did: a later Save of the recovered
    // recipe asks before it writes over a file that changed since.
    std::optional<recipe::watch::DiskStamp> known;

    bool operator==(const Record&) const = default;
};

// The largest recovery file read; anything longer is not one of ours.
inline constexpr qsizetype kMostRecordBytes = qsizetype(512) << 20;

enum class ReadOutcome { Read, Damaged, LaterVersion };

// The bytes of a recovery file for `record`.
QByteArray encodeRecord(const Record& record);

// The record the bytes hold, checked whole; `outcome` says why there is none.
std::optional<Record> decodeRecord(QByteArrayView bytes, ReadOutcome& outcome);

} // namespace recovery
