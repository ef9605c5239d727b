#include "interchange/LineReader.h"

#include "platform/IoError.h"

namespace interchange {
namespace {

constexpr qint64 kChunk = 64 * 1024;

} // namespace

LineReader::LineReader(QIODevice& in, qsizetype mostLineBytes) : in_(in), most_(mostLineBytes) {}

// Adds the next chunk to what is left of the buffer; false at the end of the input.
bool LineReader::fill()
{
    if (ended_)
        return false;
    buffer_.remove(0, pos_);
    pos_ = 0;
    const qsizetype had = buffer_.size();
    buffer_.resize(had + kChunk);
    const qint64 n = in_.read(buffer_.data() + had, kChunk);
    if (n < 0) {
        buffer_.resize(had);
        throw platform::IoError(in_.errorString());
    }
    buffer_.resize(had + n);
    consumed_ += n;
    if (n == 0)
        ended_ = true;
    return n > 0;
}

bool LineReader::next(QByteArray& line)
{
    line.clear();
    cut_ = false;
    bool any = false;
    for (;;) {
        if (pos_ >= buffer_.size() && !fill()) {
            if (!any)
                return false;
            break;
        }
        any = true;
        const char* begin = buffer_.constData() + pos_;
        const qsizetype left = buffer_.size() - pos_;
        qsizetype i = 0;
        while (i < left && begin[i] != '\n' && begin[i] != '\r')
            ++i;
        const qsizetype room = most_ - line.size();
        if (!cut_) {
            if (i > room) {
                line.append(begin, room);
                cut_ = true;
            } else {
                line.append(begin, i);
            }
        }
        pos_ += i;
        if (i == left)
            continue; // the line goes on in the next chunk
        const char brk = buffer_[pos_++];
        if (brk == '\r') {
            // A CR LF is one break; the LF may be in the next chunk.
            if (pos_ >= buffer_.size())
                fill();
            if (pos_ < buffer_.size() && buffer_[pos_] == '\n')
                ++pos_;
        }
        break;
    }
    ++lineNumber_;
    return true;
}

} // namespace interchange
