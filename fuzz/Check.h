#pragma once
// What every harness uses to stop on a broken property: the message, then abort(), which
// libFuzzer reports as a crash and saves the input for.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

// A printable form of a text for failure messages: escapes and code points.
inline QByteArray shown(const QString& text)
{
    QByteArray out;
    for (QChar c : text.left(200)) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7f)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(u, 16);
    }
    return out;
}

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::fail(__FILE__, __LINE__, #cond);                                               \
    } while (0)
