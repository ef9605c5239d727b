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
        const int b = static_cast<unsigned char>(buffer_[pos_++]);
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

// What the window shows of a field's bytes: the text before its first NUL. In the UTF-8 form
// every byte of the field must be well-formed, those after a NUL too; else there is no text.
std::optional<QString> shown(const QByteArray& bytes, Form form)
{
    if (form == Form::Windows1252) {
        const qsizetype nul = bytes.indexOf('\0');
        return platform::ansi::decode(nul < 0 ? QByteArrayView(bytes)
                                              : QByteArrayView(bytes.constData(), nul));
    }
    std::optional<QString> text = platform::utf8::decode(bytes);
    if (text) {
        const qsizetype nul = text->indexOf(QChar(0));
        if (nul >= 0)
            text->truncate(nul);
    }
    return text;
}

// The date: closed within 50 passes, or the file is not a recipe. A pass reads one character
// (in the UTF-8 form the bytes that continue it belong to the same pass), or a NUL together with
// the character after it.
std::optional<QString> readFirstField(Source& in, Form form)
{
    QByteArray value;
    int continued = 0; // continuation bytes in a row: no character takes more than three
    for (int pass = 1; pass < kFirstFieldPasses;) {
        const int b = in.get();
        if (b == kEnd)
            return std::nullopt; // the file ends inside the date
        if (form == Form::Utf8 && platform::utf8::isContinuation(b)) {
            if (++continued > 3)
                return std::nullopt;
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
            return shown(value, form);
        if (next == kEnd)
            return std::nullopt;
        value.append('\0');
        value.append(char(next));
    }
    return std::nullopt;
}

// Fields 2 to 5: no bound; the end of the file ends the field.
std::optional<QString> readField(Source& in, Form form)
{
    QByteArray value;
    for (;;) {
        in.takeRun(value);
        const int b = in.get();
        if (b == kEnd)
            return shown(value, form);
        if (b != 0) {
            value.append(char(b));
            continue;
        }
        const int next = in.get();
        if (next == 0 || next == kEnd)
            return shown(value, form);
        value.append('\0');
        value.append(char(next));
    }
}

ReadOutcome read(Source& in, RecipeFields& out)
{
    const Form form = in.skipMark() ? Form::Utf8 : Form::Windows1252;
    std::optional<QString> fields[5];
    fields[0] = readFirstField(in, form);
    for (int i = 1; i < 5 && fields[i - 1]; ++i)
        fields[i] = readField(in, form);
    if (!fields[4])
        return ReadOutcome::InvalidFormat;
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
