// The mail settings reader against a plain reading of the rules: a byte 26 ends the file, a line
// ends at LF (a CR before it goes with it), the first five lines are the five values, missing
// ones empty; a value holds only what a one-line mail field may (no control character, no byte
// 26). A file beginning with the byte-order mark is UTF-8 and refused when not well formed; any
// other is Windows-1252. Each input is written to mail.ini in a private folder made at
// start-up; only its first 64 KiB are read.

#include "Check.h"

#include "mail/MailIni.h"
#include "platform/IoError.h"
#include "platform/ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;

QString oneLineValue(const QString& line)
{
    QString value;
    for (QChar c : line) {
        if (c.category() != QChar::Other_Control)
            value += c;
    }
    return value;
}

// The five values, or nothing when the bytes behind the mark are not well-formed UTF-8 (which
// is exactly when Qt's lenient decoder does not give them back as they were).
std::optional<QStringList> reference(QByteArray bytes)
{
    bytes.truncate(64 * 1024);
    if (const qsizetype eof = bytes.indexOf('\x1a'); eof >= 0)
        bytes.truncate(eof);
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // A letter in front, so that a second mark is kept as a character, not skipped.
        const QByteArray utf8 = "x" + bytes.mid(3);
        text = QString::fromUtf8(utf8);
        if (text.toUtf8() != utf8)
            return std::nullopt;
        text.remove(0, 1);
    } else {
        text = platform::ansi::decode(bytes);
    }
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n') || text.isEmpty())
        lines.removeLast(); // the break after the last line begins no line
    QStringList values;
    for (qsizetype i = 0; i < 5; ++i)
        values << (i < lines.size() ? oneLineValue(lines[i]) : QString());
    return values;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where there is a tmpfs for it: every input is written and read twice.
    const QString base = QFileInfo("/dev/shm").isWritable() ? "/dev/shm" : QDir::tempPath();
    folder = std::make_unique<QTemporaryDir>(base + "/fuzz-mailini-XXXXXX");
    if (!folder->isValid() || !QDir::setCurrent(folder->path()))
        abort();
    atexit([] { folder.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file("mail.ini");
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    std::optional<mail::MailSettings> settings;
    try {
        settings = mail::readMailIni("mail.ini");
        FUZZ_CHECK(settings.has_value());
    } catch (const platform::IoError&) {
        FUZZ_CHECK(!reference(bytes)); // refused only where the reference refuses too
        return 0;
    }
    const std::optional<QStringList> values =
        QStringList{settings->server, settings->fromAddress, settings->toAddress,
                    settings->fromName, settings->toName};
    FUZZ_CHECK(reference(bytes).has_value());
    const QStringList expected = *reference(bytes);
    if (*values != expected) {
        for (qsizetype i = 0; i < std::max(values->size(), expected.size()); ++i)
            fprintf(stderr, "value %lld: read [%s], expected [%s]\n", (long long)i,
                    fuzz::shown(values->value(i)).constData(),
                    fuzz::shown(expected.value(i)).constData());
        FUZZ_CHECK(!"the values are the reference's");
    }

    // What was read is written and read back unchanged.
    FUZZ_CHECK(mail::writeMailIni("mail.ini", *settings));
    FUZZ_CHECK(mail::readMailIni("mail.ini") == settings);
    return 0;
}
