#include "platform/AtomicFile.h"

#include "platform/IoError.h"

#include <QFileInfo>

namespace platform {

AtomicFile::AtomicFile(const QString& path) : path_(path), file_(path)
{
    file_.setDirectWriteFallback(false);
}

bool AtomicFile::open()
{
    if (QFileInfo(path_).isDir())
        return false;
    return file_.open(QIODevice::WriteOnly);
}

void AtomicFile::write(QByteArrayView bytes)
{
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
}

void AtomicFile::commit()
{
    if (!file_.flush() || file_.error() != QFileDevice::NoError)
        fail();
    if (!file_.commit())
        throw IoError(file_.errorString());
}

void AtomicFile::fail()
{
    const QString text = file_.errorString();
    file_.cancelWriting();
    throw IoError(text);
}

} // namespace platform
