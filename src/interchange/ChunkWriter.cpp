/*
 * Encodes text as UTF-8 and writes it on a single background thread, at most one piece at a time.
 * Each hand-over first waits for the previous write, which keeps the order and brings its failure
 * to the caller. The destructor waits too, because the task uses the file.
 */
#include "interchange/ChunkWriter.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"

#include <QtConcurrent/QtConcurrentRun>

namespace interchange {
namespace {

constexpr qsizetype kChunk = 256 * 1024;

} // namespace

ChunkWriter::ChunkWriter(platform::AtomicFile& file) : file_(file)
{
    pool_.setMaxThreadCount(1);
    text_.reserve(kChunk + 4096);
}

ChunkWriter::~ChunkWriter()
{
    writing_.waitForFinished();
}

void ChunkWriter::piece()
{
    if (text_.size() >= kChunk)
        handOver();
}

void ChunkWriter::finish()
{
    handOver();
    waitForWrite();
}

void ChunkWriter::waitForWrite()
{
    if (!writing_.isValid())
        return;
    const QString failure = writing_.result();
    // Reset before throwing, so one failure is raised once.
    writing_ = {};
    if (!failure.isEmpty())
        throw platform::IoError(failure);
}

void ChunkWriter::handOver()
{
    QByteArray bytes = text_.toUtf8();
    // Unlike clear(), this keeps the reserved memory for the next piece.
    text_.resize(0);
    // One write at a time, in order.
    waitForWrite();
    if (bytes.isEmpty())
        return;
    writing_ = QtConcurrent::run(&pool_, [this, bytes = std::move(bytes)] {
        // On the writer's thread.
        try {
            file_.write(bytes);
        } catch (const platform::IoError& e) {
            return e.text();
        }
        return QString();
    });
}

} // namespace interchange
