#include "recipe/RecipeFile.h"

#include "platform/IoError.h"
#include "platform/TextFileFormat.h"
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

using platform::TextFileFormat;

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

    // The form the bytes are in: their mark, if they begin with it, is read; else every byte is
    // left to be read. (Past the end, and after a byte 26, every read yields 26 again, so
    // handing those back changes nothing.)
    TextFileFormat readForm()
    {
        char head[3];
        for (char& b : head)
            b = char(get());
        const TextFileFormat form = TextFileFormat::detect(QByteArrayView(head, 3));
        if (!form.hasMark) {
            for (int i = 2; i >= 0; --i)
                back_.append(static_cast<unsigned char>(head[i]));
        }
        return form;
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
bool readFirstField(Source& in, const TextFileFormat& form, QByteArray& value)
{
    value.resize(0);   // keeps its room for the next file
    int continued = 0; // continuation bytes in a row: no character takes more than three
    for (int pass = 1; pass < kFirstFieldPasses;) {
        const int b = in.get();
        if (b == kEnd)
            return false; // the file ends inside the date
        if (form.isUtf8() && platform::utf8::isContinuation(b)) {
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
    const TextFileFormat form = in.readForm();
    out.utf8 = form.isUtf8();
    if (!readFirstField(in, form, out.date))
        return false;
    for (QByteArray* field : {&out.name, &out.ingredients, &out.directions, &out.from})
        readField(in, *field);
    return true;
}

ReadOutcome read(Source& in, RecipeFields& out)
{
    RecipeBytes raw;
    if (!split(in, raw))
        return ReadOutcome::InvalidFormat;
    RecipeFields text;
    const std::pair<const QByteArray*, QString*> fields[] = {{&raw.date, &text.date},
                                                             {&raw.name, &text.name},
                                                             {&raw.ingredients, &text.ingredients},
                                                             {&raw.directions, &text.directions},
                                                             {&raw.from, &text.from}};
    for (const auto& [bytes, field] : fields) {
        std::optional<QString> decoded = fieldText(*bytes, raw.utf8);
        if (!decoded)
            return ReadOutcome::InvalidFormat;
        *field = std::move(*decoded);
    }
    out = std::move(text);
    return ReadOutcome::Loaded;
}

// The form these fields are written in, the date beginning the file.
TextFileFormat formFor(const RecipeFields& f)
{
    return TextFileFormat::forFile({f.date, f.name, f.ingredients, f.directions, f.from});
}

// The form of a file whose fields splitRecipe marked as UTF-8 or not.
TextFileFormat formOf(bool utf8)
{
    if (!utf8)
        return {};
    return {.encoding = TextFileFormat::Encoding::Utf8, .hasMark = true};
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
    const TextFileFormat form = formOf(out.utf8);
    for (const QByteArray* field : out.inFileOrder()) {
        if (!form.wellFormed(*field))
            return ReadOutcome::InvalidFormat;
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
    const TextFileFormat form = formOf(utf8);
    if (!form.wellFormed(field))
        return std::nullopt;
    return form.decode(shownBytes(field));
}

void writeRecipeBytes(const RecipeFields& f, const std::function<void(QByteArrayView)>& sink)
{
    static const char kClose[2] = {0, 0};
    const TextFileFormat form = formFor(f);
    if (form.hasMark)
        sink(form.mark());
    for (const QString* field : {&f.date, &f.name, &f.ingredients, &f.directions, &f.from}) {
        sink(form.encode(*field));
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
