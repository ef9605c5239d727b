// The names of conflict copies: any bytes are one, of the file it names, exactly when the
// published forms, written here as regular expressions, say so with a real date and time.

#include "Check.h"

#include "conflicts/ConflictNames.h"

#include <QRegularExpression>

namespace {

using conflicts::Service;

struct Reading
{
    QByteArray original;
    Service service;
    QDateTime when;
};

// NAME.sync-conflict-YYYYMMDD-HHMMSS[-DEVICE]EXT and NAME (conflicted copy [USER ]YYYY-MM-DD
// HHMMSS)EXT, EXT an extension (a dot, then neither dot nor slash) or, in the second of each
// pair, none. Over Latin-1, each byte one character; ending in \z, as $ would also match before a
// final line break.
std::optional<Reading> reference(const QByteArray& name)
{
    const auto options = QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression forms[] = {
        QRegularExpression(R"(^(.*[^/])\.sync-conflict-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d))"
                           R"((?:-[A-Z2-7]{7})?(\.[^./]*)\z)",
                           options),
        QRegularExpression(R"(^(.*[^/]) \(conflicted copy (?:.+ )?(\d{4})-(\d\d)-(\d\d) )"
                           R"((\d\d)(\d\d)(\d\d)\)(\.[^./]*)\z)",
                           options),
        QRegularExpression(R"(^(.*[^/])\.sync-conflict-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d))"
                           R"((?:-[A-Z2-7]{7})?()\z)",
                           options),
        QRegularExpression(R"(^(.*[^/]) \(conflicted copy (?:.+ )?(\d{4})-(\d\d)-(\d\d) )"
                           R"((\d\d)(\d\d)(\d\d)\)()\z)",
                           options),
    };
    const QString text = QString::fromLatin1(name);
    for (int i = 0; i < 4; ++i) {
        const QRegularExpressionMatch m = forms[i].match(text);
        if (!m.hasMatch())
            continue;
        const QDate date(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
        if (!date.isValid() || !time.isValid())
            continue;
        return Reading{(m.captured(1) + m.captured(8)).toLatin1(),
                       i % 2 ? Service::Nextcloud : Service::Syncthing, QDateTime(date, time)};
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray name(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<conflicts::ConflictName> found = conflicts::conflictOf(name);
    const std::optional<Reading> expected = reference(name);
    FUZZ_CHECK(found.has_value() == expected.has_value());
    if (!found)
        return 0;
    FUZZ_CHECK(conflicts::mayBeConflict(name));
    FUZZ_CHECK(found->original == expected->original);
    FUZZ_CHECK(found->service == expected->service);
    FUZZ_CHECK(found->when == expected->when);
    FUZZ_CHECK(found->original.size() < name.size());
    return 0;
}
