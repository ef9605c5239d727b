#include "recipe/RecipeFile.h"

#include "platform/IoError.h"
#include "platform/ansi.h"
#include "platform/utf8.h"

#include <QList>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace recipe {
namespace {

constexpr int kEnd = 26; // byte 26 ends the file, and every read past the end yields it again
constexpr int kFirstFieldPasses = kDateMostCharacters + 2;

enum class Form { Windows1252, Utf8 };

// Bytes in, from a descriptor in large reads, or from memory.
class Source
{
public:
    explicit Source(int fd) : fd_(fd), buffer_(1 << 16, Qt::Uninitialized) {}
    explicit Source(const QByteArray& bytes) : buffer_(bytes), size_(bytes.size()) {}

    int get()
    {
        if (!back_.isEmpty())
            return back_.takeLast();
        if (ended_)
            return kEnd;
        if (pos_ == size_ && !refill()) {
            ended_ = true;
            return kEnd;
        }
        // Read through constData(): the buffer may be shared with the caller, and must not be
        // copied.
        const int b = static_cast<unsigned char>(buffer_.constData()[pos_++]);
        if (b == kEnd)
            ended_ = true;
        return b;
    }

    // Copies ordinary bytes straight into `out` up to the next NUL or byte 26, leaving that one
    // for get(). The fast path of the unbounded fields.
    void takeRun(QByteArray& out)
    {
        if (!back_.isEmpty())
            return; // get() hands those back first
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

    // Reads the byte-order mark if the bytes begin with it; else leaves every byte to be read.
    bool skipMark()
    {
        int got[3];
        for (int n = 0; n < 3; ++n) {
            got[n] = get();
            if (got[n] != static_cast<unsigned char>(platform::utf8::kMark[n])) {
                for (int i = n; i >= 0; --i)
                    back_.append(got[i]);
                return false;
            }
        }
        return true;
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
    QList<int> back_; // bytes read ahead at the start and handed back, the next one last
};

// The date: closed within 50 passes, or the file is not a recipe. A pass reads one character
// (in the UTF-8 form the bytes that continue it belong to the same pass), or a NUL together with
// the character after it.
bool readFirstField(Source& in, Form form, QByteArray& value)
{
    value.resize(0);   // keeps its room for the next file
    int continued = 0; // continuation bytes in a row: no character takes more than three
    for (int pass = 1; pass < kFirstFieldPasses;) {
        const int b = in.get();
        if (b == kEnd)
            return false; // the file ends inside the date
        if (form == Form::Utf8 && platform::utf8::isContinuation(b)) {
            if (++continued > 3)
                return false;
            value.append(char(b));
            continue;
        }
        continued = 0;
        ++pass;
        if (b != 0) {
            value.append(char(b));
            continue;
        }
        const int next = in.get();
        if (next == 0)
            return true;
        if (next == kEnd)
            return false;
        value.append('\0');
        value.append(char(next));
    }
    return false;
}

// Fields 2 to 5: no bound; the end of the file ends the field.
void readField(Source& in, QByteArray& value)
{
    value.resize(0);
    for (;;) {
        in.takeRun(value);
        const int b = in.get();
        if (b == kEnd)
            return;
        if (b != 0) {
            value.append(char(b));
            continue;
        }
        const int next = in.get();
        if (next == 0 || next == kEnd)
            return;
        value.append('\0');
        value.append(char(next));
    }
}

// The five fields' bytes; false when the date does not close in time.
bool split(Source& in, RecipeBytes& out)
{
    out.utf8 = in.skipMark();
    if (!readFirstField(in, out.utf8 ? Form::Utf8 : Form::Windows1252, out.fields[0]))
        return false;
    for (int i = 1; i < 5; ++i)
        readField(in, out.fields[i]);
    return true;
}

ReadOutcome read(Source& in, RecipeFields& out)
{
    RecipeBytes raw;
    if (!split(in, raw))
        return ReadOutcome::InvalidFormat;
    std::optional<QString> fields[5];
    for (int i = 0; i < 5; ++i) {
        fields[i] = fieldText(raw.fields[i], raw.utf8);
        if (!fields[i])
            return ReadOutcome::InvalidFormat;
    }
    out = RecipeFields{.date = std::move(*fields[0]),
                       .name = std::move(*fields[1]),
                       .ingredients = std::move(*fields[2]),
                       .directions = std::move(*fields[3]),
                       .from = std::move(*fields[4])};
    return ReadOutcome::Loaded;
}

// The form these fields are written in: Windows-1252 when it has every character, unless the
// bytes would then begin as the mark does (a date beginning with "ï»¿"), which
// would read back as the other form.
Form formFor(const RecipeFields& f)
{
    for (const QString* field : {&f.date, &f.name, &f.ingredients, &f.directions, &f.from}) {
        if (!platform::ansi::encodable(*field))
            return Form::Utf8;
    }
    return f.date.startsWith(QStringView(u"\u00EF\u00BB\u00BF")) ? Form::Utf8 : Form::Windows1252;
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

ReadOutcome splitRecipe(const QByteArray& bytes, RecipeBytes& out)
{
    Source in(bytes);
    if (!split(in, out))
        return ReadOutcome::InvalidFormat;
    if (out.utf8) {
        for (const QByteArray& field : out.fields) {
            if (!platform::utf8::wellFormed(field))
                return ReadOutcome::InvalidFormat;
        }
    }
    return ReadOutcome::Loaded;
}

QByteArrayView shownBytes(const QByteArray& field)
{
    const qsizetype nul = field.indexOf('\0');
    return nul < 0 ? QByteArrayView(field) : QByteArrayView(field.constData(), nul);
}

std::optional<QString> fieldText(const QByteArray& field, bool utf8)
{
    // In the UTF-8 form every byte of the field must be well-formed, those after a NUL too.
    if (!utf8)
        return platform::ansi::decode(shownBytes(field));
    if (!platform::utf8::wellFormed(field))
        return std::nullopt;
    return platform::utf8::decode(shownBytes(field));
}

void writeRecipeBytes(const RecipeFields& f, const std::function<void(QByteArrayView)>& sink)
{
    static const char kClose[2] = {0, 0};
    const Form form = formFor(f);
    if (form == Form::Utf8)
        sink(platform::utf8::kMark);
    for (const QString* field : {&f.date, &f.name, &f.ingredients, &f.directions, &f.from}) {
        sink(form == Form::Utf8 ? platform::utf8::encode(*field) : platform::ansi::encode(*field));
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
