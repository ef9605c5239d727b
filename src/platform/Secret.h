#pragma once
// A secret (a password, or bytes made of one) held in memory only while needed: its memory is
// overwritten before it is given back, so that no copy lingers in the process's freed memory.
// Copies share one buffer, as Qt's values do; the last of them to go overwrites it. A buffer
// still shared with a value that is not a Secret is left to that value (overwriting it would
// change the other's text): give such a value up first, as the password question does with its
// field.

#include <QByteArray>
#include <QString>
#include <type_traits>
#include <utility>

namespace platform {

// Overwrites the whole buffer (its spare room too) when nothing else shares it, then empties
// the value.
void wipe(QString& text);
void wipe(QByteArray& bytes);

template <typename T> class Secret
{
public:
    Secret() = default;
    Secret(T value) : value_(std::move(value)) {}
    Secret(const char* value) requires std::is_same_v<T, QByteArray> : value_(value) {}
    Secret(const Secret&) = default;
    Secret(Secret&& other) noexcept : value_(std::exchange(other.value_, T())) {}
    Secret& operator=(const Secret& other)
    {
        if (this != &other) {
            wipe(value_);
            value_ = other.value_;
        }
        return *this;
    }
    Secret& operator=(Secret&& other) noexcept
    {
        if (this != &other) {
            wipe(value_);
            value_ = std::exchange(other.value_, T());
        }
        return *this;
    }
    ~Secret() { wipe(value_); }

    const T& get() const { return value_; }
    // For filling it in place (reserve room first, so that it never moves).
    T& get() { return value_; }
    bool isEmpty() const { return value_.isEmpty(); }

private:
    T value_;
};

using SecretText = Secret<QString>;
using SecretBytes = Secret<QByteArray>;

} // namespace platform
