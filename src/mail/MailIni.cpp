#include "mail/MailIni.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/ansi.h"

#include <QFile>

namespace mail {
namespace {

const QString kFileName = QStringLiteral("mail.ini");
constexpr int kLines = 5;

QString fieldValue(const QByteArray& line)
{
    QString text = platform::ansi::fieldText(platform::ansi::decode(line));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

std::optional<QStringList> readMailIni()
{
    QFile file(kFileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::IoError(file.errorString());
    const qsizetype eof = bytes.indexOf('\x1a');
    if (eof >= 0)
        bytes.truncate(eof);

    QStringList values;
    qsizetype start = 0;
    while (values.size() < kLines && start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        values << fieldValue(line);
        start = end + 1;
    }
    while (values.size() < kLines)
        values << QString();
    return values;
}

bool writeMailIni(const QStringList& values)
{
    platform::AtomicFile file(kFileName);
    if (!file.open())
        return false;
    QByteArray bytes;
    for (int i = 0; i < kLines; ++i)
        bytes += platform::ansi::encode(values.value(i)) + "\r\n";
    file.write(bytes);
    file.commit();
    return true;
}

} // namespace mail
