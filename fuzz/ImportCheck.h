#pragma once
// What every reader of outside files holds to, whatever the input: each recipe's fields hold only
// what a recipe file carries back (no control character but the memos' CR LF, no lone
// surrogate), within the reader's bounds, and they survive a recipe file's writing and reading
// unchanged. Plus a device that hands out one byte per read, so that every boundary a reader
// meets between two reads is tried.

#include "Check.h"

#include "interchange/ImportedRecipe.h"
#include "interchange/ReadLimits.h"
#include "recipe/RecipeFile.h"

#include <QIODevice>

namespace fuzz {

inline bool fieldFits(const QString& text, bool memo)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && memo) {
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                return false;
            ++i;
            continue;
        }
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

inline void checkImported(const interchange::ImportedRecipe& r,
                          const interchange::ReadLimits& limits)
{
    const recipe::RecipeFields& f = r.fields;
    FUZZ_CHECK(fieldFits(f.date, false) && fieldFits(f.name, false) && fieldFits(f.from, false));
    FUZZ_CHECK(fieldFits(f.ingredients, true) && fieldFits(f.directions, true));
    FUZZ_CHECK(f.ingredients.size() <= limits.fieldChars &&
               f.directions.size() <= limits.fieldChars);
    FUZZ_CHECK(!f.name.isEmpty());
    for (const QString& s : r.leftOut + r.categories)
        FUZZ_CHECK(fieldFits(s, false));
    recipe::RecipeFields back;
    FUZZ_CHECK(recipe::parseRecipe(recipe::recipeBytes(f), back) == recipe::ReadOutcome::Loaded);
    FUZZ_CHECK(back == f);
}

// The bounds the harnesses read within: small, so that inputs reach them.
inline interchange::ReadLimits fuzzLimits()
{
    interchange::ReadLimits limits;
    limits.fieldChars = 1500;
    limits.depth = 16;
    return limits;
}

// A reader of whole documents (readJsonLd, readHtml) on any bytes: every recipe checked, and a
// failure or a recipe, never neither.
template <typename Read> void checkDocument(const uint8_t* data, size_t size, Read read)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const interchange::ReadLimits limits = fuzzLimits();
    int recipes = 0;
    const interchange::ReadSummary s = read(
        bytes,
        [&](interchange::ImportedRecipe&& r) {
            checkImported(r, limits);
            ++recipes;
            return true;
        },
        limits, QStringLiteral("https://example.org/"));
    FUZZ_CHECK(s.failure.has_value() == (recipes == 0 && s.skipped.isEmpty()));
}

// Hands out its bytes one per read.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(QByteArray bytes) : bytes_(std::move(bytes))
    {
        open(ReadOnly | Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return bytes_.size() - pos_ + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        if (pos_ >= bytes_.size() || most <= 0)
            return 0;
        data[0] = bytes_[pos_++];
        return 1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

} // namespace fuzz
