#include "recipe/RecipeFile.h"

#include "platform/IoError.h"
#include "platform/ansi.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace recipe {
namespace {

constexpr int kEnd = 26; // byte 26 ends the file, and every read past the end yields it again
constexpr int kFirstFieldPasses = 50;

// Bytes in, from a descriptor in large reads, or from memory.
class Source
{
public:
    explicit Source(int fd) : fd_(fd), buffer_(1 << 16, Qt::Uninitialized) {}
    explicit Source(const QByteArray& bytes) : buffer_(bytes), size_(bytes.size()) {}

    int get()
    {
        if (ended_)
            return kEnd;
        if (pos_ == size_ && !refill()) {
            ended_ = true;
            return kEnd;
        }
        const int b = static_cast<unsigned char>(buffer_[pos_++]);
        if (b == kEnd)
            ended_ = true;
        return b;
    }

    // Copies ordinary bytes straight into `out` up to the next NUL or byte 26, leaving that one
    // for get(). The fast path of the unbounded fields.
    void takeRun(QByteArray& out)
    {
        while (!ended_) {
            if (pos_ == size_ && !refill())
                return;
            const char* start = buffer_.constData() + pos_;
            const qsizetype avail = size_ - pos_;
            qsizetype n = 0;
            while (n < avail && start[n] != 0 && start[n] != char(kEnd))
                ++n;
            out.append(start, n);
            pos_ += n;
            if (n < avail)
                return;
        }
    }

private:
    bool refill()
    {
        if (fd_ < 0)
            return false;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                platform::throwErrno();
            pos_ = 0;
            size_ = got;
            return got > 0;
        }
    }

    int fd_ = -1;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qsizetype size_ = 0;
    bool ended_ = false;
};

// What the window shows of a field's bytes: the text before its first NUL.
QString shown(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return platform::ansi::decode(nul < 0 ? QByteArrayView(bytes)
                                          : QByteArrayView(bytes.constData(), nul));
}

// The date: closed within 49 passes, or the file is not a recipe.
bool readFirstField(Source& in, QString& out)
{
    QByteArray value;
    for (int pass = 1; pass < kFirstFieldPasses; ++pass) {
        const int b = in.get();
        if (b == kEnd)
            return false; // the file ends inside the date
        if (b != 0) {
            value.append(char(b));
            continue;
        }
        const int next = in.get();
        if (next == 0) {
            out = shown(value);
            return true;
        }
        if (next == kEnd)
            return false;
        value.append('\0');
        value.append(char(next));
    }
    return false;
}

// Fields 2 to 5: no bound; the end of the file ends the field.
QString readField(Source& in)
{
    QByteArray value;
    for (;;) {
        in.takeRun(value);
        const int b = in.get();
        if (b == kEnd)
            return shown(value);
        if (b != 0) {
            value.append(char(b));
            continue;
        }
        const int next = in.get();
        if (next == 0)
            return shown(value);
        if (next == kEnd)
            return shown(value);
        value.append('\0');
        value.append(char(next));
    }
}

ReadOutcome read(Source& in, RecipeFields& out)
{
    RecipeFields fields;
    if (!readFirstField(in, fields.date))
        return ReadOutcome::InvalidFormat;
    fields.name = readField(in);
    fields.ingredients = readField(in);
    fields.directions = readField(in);
    fields.from = readField(in);
    out = std::move(fields);
    return ReadOutcome::Loaded;
}

} // namespace

ReadOutcome readRecipe(int fd, RecipeFields& out)
{
    Source in(fd);
    return read(in, out);
}

ReadOutcome parseRecipe(const QByteArray& bytes, RecipeFields& out)
{
    Source in(bytes);
    return read(in, out);
}

void writeRecipeBytes(const RecipeFields& f, const std::function<void(QByteArrayView)>& sink)
{
    static const char kClose[2] = {0, 0};
    for (const QString* field : {&f.date, &f.name, &f.ingredients, &f.directions, &f.from}) {
        sink(platform::ansi::encode(*field));
        sink(QByteArrayView(kClose, 2));
    }
}

QByteArray recipeBytes(const RecipeFields& f)
{
    QByteArray out;
    writeRecipeBytes(f, [&out](QByteArrayView piece) { out.append(piece); });
    return out;
}

} // namespace recipe
