#include "conflicts/ConflictNames.h"

#include <algorithm>

namespace conflicts {
namespace {

constexpr QByteArrayView kSyncthing = ".sync-conflict-";
constexpr QByteArrayView kNextcloud = " (conflicted copy ";

bool digits(QByteArrayView s)
{
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return !s.isEmpty();
}

int number(QByteArrayView s)
{
    int n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    return n;
}

// The date and time of the digits, when they are a real date and a real time of day.
std::optional<QDateTime> dateTime(QByteArrayView year, QByteArrayView month, QByteArrayView day,
                                  QByteArrayView hhmmss)
{
    if (!digits(year) || !digits(month) || !digits(day) || !digits(hhmmss) || hhmmss.size() != 6)
        return std::nullopt;
    const QDate date(number(year), number(month), number(day));
    const QTime time(number(hhmmss.first(2)), number(hhmmss.sliced(2, 2)),
                     number(hhmmss.sliced(4, 2)));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// Whether `rest` is what may follow the mark's end: nothing, or an extension (a dot and no
// other dot or folder separator).
bool extension(QByteArrayView rest)
{
    return rest.isEmpty() ||
           (rest.front() == '.' && !rest.sliced(1).contains('.') && !rest.sliced(1).contains('/'));
}

bool deviceChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7');
}

// NAME.sync-conflict-YYYYMMDD-HHMMSS[-DEVICE][.EXT]
std::optional<ConflictName> syncthing(QByteArrayView name)
{
    const qsizetype at = name.lastIndexOf(kSyncthing);
    if (at <= 0 || name[at - 1] == '/')
        return std::nullopt;
    QByteArrayView rest = name.sliced(at + kSyncthing.size());
    if (rest.size() < 15 || rest[8] != '-')
        return std::nullopt;
    const auto when =
        dateTime(rest.first(4), rest.sliced(4, 2), rest.sliced(6, 2), rest.sliced(9, 6));
    if (!when)
        return std::nullopt;
    rest = rest.sliced(15);
    if (rest.size() >= 8 && rest[0] == '-') {
        const QByteArrayView device = rest.sliced(1, 7);
        if (std::all_of(device.begin(), device.end(), deviceChar))
            rest = rest.sliced(8);
    }
    if (!extension(rest))
        return std::nullopt;
    return ConflictName{name.first(at).toByteArray() + rest.toByteArray(), Service::Syncthing,
                        *when};
}

// NAME (conflicted copy [USER ]YYYY-MM-DD HHMMSS)[.EXT]
std::optional<ConflictName> nextcloud(QByteArrayView name)
{
    const qsizetype at = name.lastIndexOf(kNextcloud);
    if (at <= 0 || name[at - 1] == '/')
        return std::nullopt;
    const QByteArrayView rest = name.sliced(at + kNextcloud.size());
    const qsizetype close = rest.lastIndexOf(')');
    if (close < 0 || !extension(rest.sliced(close + 1)))
        return std::nullopt;
    const QByteArrayView inside = rest.first(close);
    // "YYYY-MM-DD HHMMSS" at its end, alone or after the user's name and a blank.
    constexpr qsizetype kStamp = 17;
    if (inside.size() < kStamp || inside.size() == kStamp + 1)
        return std::nullopt;
    const QByteArrayView stamp = inside.last(kStamp);
    if (inside.size() > kStamp && inside[inside.size() - kStamp - 1] != ' ')
        return std::nullopt;
    if (stamp[4] != '-' || stamp[7] != '-' || stamp[10] != ' ')
        return std::nullopt;
    const auto when =
        dateTime(stamp.first(4), stamp.sliced(5, 2), stamp.sliced(8, 2), stamp.sliced(11, 6));
    if (!when)
        return std::nullopt;
    return ConflictName{name.first(at).toByteArray() + rest.sliced(close + 1).toByteArray(),
                        Service::Nextcloud, *when};
}

} // namespace

bool mayBeConflict(QByteArrayView fileName)
{
    return fileName.contains(QByteArrayView("conflict"));
}

std::optional<ConflictName> conflictOf(QByteArrayView fileName)
{
    if (!mayBeConflict(fileName))
        return std::nullopt;
    if (auto s = syncthing(fileName))
        return s;
    return nextcloud(fileName);
}

} // namespace conflicts
