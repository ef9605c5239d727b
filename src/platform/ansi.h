#pragma once
// The program's byte encoding: Windows-1252, the code page of recipe files, mjl.ini, mail.ini
// and the mail stream. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same value, so every byte round-trips.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform::ansi {

// Every byte becomes one character.
QString decode(QByteArrayView bytes);

// The character of one byte, as decode makes it.
char16_t charOf(unsigned char byte);

// Characters that Windows-1252 lacks become '?'; callers keep such characters out of fields.
QByteArray encode(QStringView text);

// Whether the character has a Windows-1252 byte.
bool representable(QChar c);

// Whether every character of the text has one, so that the text can be written in Windows-1252.
bool encodable(QStringView text);

// The byte of a representable character.
char byteOf(QChar c);

// The rule of fields whose text goes out in Windows-1252 alone: representable, and neither NUL
// nor byte 26, so that whatever such a field holds is saved and read back unchanged.
inline bool fieldChar(QChar c)
{
    return c.unicode() != 0 && c.unicode() != 26 && representable(c);
}

// The text without the characters such a field may not hold.
QString fieldText(QStringView text);

} // namespace platform::ansi
