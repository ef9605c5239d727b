#include "conflicts/ConflictNames.h"

#include <algorithm>
#include <utility>
#include <vector>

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

bool deviceChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7');
}

// A name before the mark: not empty, and a file's name rather than a folder's end.
bool stem(QByteArrayView s)
{
    return !s.isEmpty() && s.back() != '/';
}

// The copy's name without its extension, `body`, read from its end.

// BODY = NAME.sync-conflict-YYYYMMDD-HHMMSS: NAME, and when.
std::optional<std::pair<QByteArrayView, QDateTime>> syncthingStamp(QByteArrayView body)
{
    constexpr qsizetype kTail = 15 + 15; // the mark, then YYYYMMDD-HHMMSS
    if (body.size() <= kTail)
        return std::nullopt;
    const QByteArrayView tail = body.last(kTail);
    if (!tail.startsWith(kSyncthing) || tail[23] != '-')
        return std::nullopt;
    const auto when =
        dateTime(tail.sliced(15, 4), tail.sliced(19, 2), tail.sliced(21, 2), tail.sliced(24, 6));
    const QByteArrayView name = body.first(body.size() - kTail);
    if (!when || !stem(name))
        return std::nullopt;
    return std::pair{name, *when};
}

// BODY = NAME.sync-conflict-YYYYMMDD-HHMMSS[-DEVICE]: NAME, and when.
std::optional<std::pair<QByteArrayView, QDateTime>> syncthing(QByteArrayView body)
{
    // A device, unless what stands before it is no stamp: then no device was named.
    if (body.size() >= 8 && body[body.size() - 8] == '-' &&
        std::all_of(body.end() - 7, body.end(), deviceChar)) {
        if (auto found = syncthingStamp(body.first(body.size() - 8)))
            return found;
    }
    return syncthingStamp(body);
}

// BODY = NAME (conflicted copy [USER ]YYYY-MM-DD HHMMSS): NAME, and when.
std::optional<std::pair<QByteArrayView, QDateTime>> nextcloud(QByteArrayView body)
{
    constexpr qsizetype kStamp = 17; // YYYY-MM-DD HHMMSS
    if (body.size() < kStamp + 1 + kNextcloud.size() + 1 || body.back() != ')')
        return std::nullopt;
    const QByteArrayView stamp = body.sliced(body.size() - 1 - kStamp, kStamp);
    if (stamp[4] != '-' || stamp[7] != '-' || stamp[10] != ' ')
        return std::nullopt;
    const auto when =
        dateTime(stamp.first(4), stamp.sliced(5, 2), stamp.sliced(8, 2), stamp.sliced(11, 6));
    if (!when)
        return std::nullopt;
    // The mark nearest the end after which comes nothing, or a user's name and a blank.
    const QByteArrayView before = body.first(body.size() - 1 - kStamp);
    for (qsizetype at = before.lastIndexOf(kNextcloud); at >= 0;
         at = at == 0 ? -1 : before.lastIndexOf(kNextcloud, at - 1)) {
        const QByteArrayView user = before.sliced(at + kNextcloud.size());
        if ((user.isEmpty() || (user.size() >= 2 && user.back() == ' ')) && stem(before.first(at)))
            return std::pair{before.first(at), *when};
    }
    return std::nullopt;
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
    // The extension is the original's: from the last dot of the last part, or none.
    std::vector<QByteArrayView> extensions;
    const qsizetype dot = fileName.lastIndexOf('.');
    if (dot >= 0 && !fileName.sliced(dot).contains('/'))
        extensions.push_back(fileName.sliced(dot));
    extensions.push_back({});
    for (QByteArrayView ext : extensions) {
        const QByteArrayView body = fileName.first(fileName.size() - ext.size());
        for (Service service : {Service::Syncthing, Service::Nextcloud}) {
            const auto found = service == Service::Syncthing ? syncthing(body) : nextcloud(body);
            if (found)
                return ConflictName{found->first.toByteArray() + ext.toByteArray(), service,
                                    found->second};
        }
    }
    return std::nullopt;
}

} // namespace conflicts
