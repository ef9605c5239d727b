#pragma once
// Text written piece by piece, as the kitchen writes scaled lines and amounts: a few letters at a
// time into room kept ahead, so that each piece is a copy rather than a call into QString.

#include <QString>
#include <QStringView>
#include <algorithm>
#include <string_view>

namespace kitchen {

class TextOut
{
public:
    explicit TextOut(qsizetype room = 0) { grow(room); }

    qsizetype size() const { return size_; }
    // What is written, from `from` on.
    QStringView written(qsizetype from = 0) const
    {
        return QStringView(data_ + from, size_ - from);
    }
    bool endsWith(std::u16string_view tail) const
    {
        return std::u16string_view(data_, size_t(size_)).ends_with(tail);
    }

    void append(QStringView text)
    {
        const char16_t* from = text.utf16();
        std::copy(from, from + text.size(), take(text.size()));
    }
    void append(char16_t c) { *take(1) = c; }
    // Room for `count` more letters, counted as written: the caller writes them.
    char16_t* extend(qsizetype count) { return take(count); }
    // Everything from `size` on is taken back.
    void truncate(qsizetype size) { size_ = std::min(size_, size); }
    // `count` copies of `c` put in at `at`, what stood there moved after them.
    void insert(qsizetype at, qsizetype count, char16_t c)
    {
        take(count);
        std::copy_backward(data_ + at, data_ + size_ - count, data_ + size_);
        std::fill(data_ + at, data_ + at + count, c);
    }

    // The text, which leaves this empty.
    QString text() &&
    {
        text_.resize(size_);
        QString done = std::move(text_);
        text_ = QString();
        data_ = nullptr;
        size_ = 0;
        return done;
    }

private:
    // Room for `count` more, counted as written.
    char16_t* take(qsizetype count)
    {
        if (size_ + count > text_.size())
            grow(std::max(size_ + count, 2 * text_.size()));
        char16_t* at = data_ + size_;
        size_ += count;
        return at;
    }
    void grow(qsizetype room)
    {
        // The letters past size_ are room, never read.
        text_.resize(std::max<qsizetype>(room, 16));
        data_ = reinterpret_cast<char16_t*>(text_.data());
    }

    QString text_; // its size is the room; size_ of it are written
    char16_t* data_ = nullptr;
    qsizetype size_ = 0;
};

} // namespace kitchen
