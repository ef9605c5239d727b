#pragma once
// Text for a file made in pieces: each piece of about kChunk characters goes to the file as
// UTF-8 on a thread of the writer's own while the next piece is made, so making the text and
// writing it take the time of the slower of the two, not of both.

#include <QFuture>
#include <QString>
#include <QThreadPool>

namespace platform {
class AtomicFile;
}

namespace interchange {

class ChunkWriter
{
public:
    explicit ChunkWriter(platform::AtomicFile& file);
    ~ChunkWriter(); // waits for the piece being written
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // The text not yet handed to the file; add to it, then call piece().
    QString& text() { return text_; }
    // Hands the text to the file once it holds a piece's worth.
    void piece();
    // Hands the rest to the file and waits until all of it is written. A write that failed
    // raises IoError with the system's text, here or at a later piece().
    void finish();

private:
    void handOver();
    void waitForWrite();

    platform::AtomicFile& file_;
    QThreadPool pool_;
    QFuture<QString> writing_; // the system's text for a failed write, or empty
    QString text_;
};

} // namespace interchange
