#pragma once
// The program's one text codec, for every file it keeps (recipe files, mail.ini, mailserver.ini,
// printstyle.ini) and for the mail stream. A file is Windows-1252, the code page of the files the
// program has always written, or UTF-8 behind the byte-order mark (EF BB BF) when Windows-1252
// cannot hold its text. A format value is the record of the form chosen: detect() reads it from a
// file's first bytes, forFile() and forStream() choose it for texts to be written, and decode()
// and encode() turn the bytes of that form into text and back.
//
// Windows-1252 decoding never fails (platform/ansi maps every byte); UTF-8 decoding is strict
// (platform/utf8): bytes that are not well-formed give no text at all.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>

namespace platform {

struct TextFileFormat
{
    enum class Encoding { Windows1252, Utf8 };

    Encoding encoding = Encoding::Windows1252;
    // The bytes begin with the byte-order mark: UTF-8 files carry it, the mail stream does not.
    bool hasMark = false;

    bool operator==(const TextFileFormat&) const = default;

    bool isUtf8() const { return encoding == Encoding::Utf8; }

    // The form of a file's bytes: UTF-8 when they begin with the mark, else Windows-1252.
    static TextFileFormat detect(QByteArrayView bytes);

    // The form a file of these texts is written in, the first of them being the start of the
    // file: Windows-1252 when every character fits and the file does not begin as the mark does
    // (a text beginning "\u00EF\u00BB\u00BF" would read back as UTF-8 without those
    // characters), else UTF-8 behind the mark.
    static TextFileFormat forFile(std::initializer_list<QStringView> texts);

    // The form of text that goes out with its character set named (the mail stream, a host
    // name): Windows-1252 when every character fits, else UTF-8, with no mark either way.
    static TextFileFormat forStream(std::initializer_list<QStringView> texts);

    // The bytes a file of this form begins with: the mark, or none.
    QByteArrayView mark() const;
    // A file's bytes after its mark (all of them when this form has none).
    QByteArrayView body(QByteArrayView bytes) const;

    // Whether decode() gives a text for these bytes, without making it.
    bool wellFormed(QByteArrayView bytes) const;
    // The text of bytes in this form (no mark in front); none when UTF-8 is not well-formed.
    std::optional<QString> decode(QByteArrayView bytes) const;
    // The bytes of a text in this form, without the mark. In Windows-1252 a character it lacks
    // becomes '?'; a format chosen by forFile() or forStream() for the text has every one.
    QByteArray encode(QStringView text) const;

    // A whole file: its form detected, the mark dropped and the rest decoded.
    static std::optional<QString> decodeFile(QByteArrayView bytes);
    // A whole file of one text: the form forFile() chooses, the mark and the text's bytes.
    static QByteArray encodeFile(QStringView text);
};

} // namespace platform
