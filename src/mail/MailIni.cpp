#include "mail/MailIni.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramDir.h"
#include "platform/SmallFile.h"
#include "platform/ansi.h"

namespace mail {
namespace {

constexpr qsizetype kReadLimit = 64 * 1024;
constexpr int kLines = 5;

QString fieldValue(const QByteArray& line)
{
    // What a one-line mail field may hold: no control character, no line break.
    QString text = platform::ansi::fieldText(platform::ansi::decode(line));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

} // namespace

QString mailIniPath()
{
    return platform::programDir() + QStringLiteral("/mail.ini");
}

std::optional<MailSettings> readMailIni(const QString& path)
{
    std::optional<QByteArray> read = platform::readSmallFile(path, kReadLimit);
    if (!read)
        return std::nullopt;
    QByteArray& bytes = *read;
    const qsizetype eof = bytes.indexOf('\x1a');
    if (eof >= 0)
        bytes.truncate(eof);

    QString values[kLines];
    qsizetype start = 0;
    for (int i = 0; i < kLines && start < bytes.size(); ++i) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        values[i] = fieldValue(line);
        start = end + 1;
    }
    return MailSettings{.server = values[0],
                        .fromAddress = values[1],
                        .toAddress = values[2],
                        .fromName = values[3],
                        .toName = values[4]};
}

bool writeMailIni(const QString& path, const MailSettings& s)
{
    platform::AtomicFile file(path);
    if (!file.open())
        return false;
    QByteArray bytes;
    for (const QString* value : {&s.server, &s.fromAddress, &s.toAddress, &s.fromName, &s.toName})
        bytes += platform::ansi::encode(*value) + "\r\n";
    file.write(bytes);
    file.commit();
    return true;
}

} // namespace mail
