#pragma once
// Acting as an unprivileged user: root ignores permission bits, and the tests may run as root.

#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, the process acts as the uid and gid `id` (65534, "nobody", unless told), so
// permission bits bind even when the tests run as root. A plain user stays who they are: the
// bits bind already.
class AsNobody
{
public:
    explicit AsNobody(uid_t id = 65534)
    {
        if (::geteuid() != 0)
            return;
        if (::setegid(gid_t(id)) != 0)
            return;
        if (::seteuid(id) != 0) {
            (void)::setegid(0);
            return;
        }
        switched_ = true;
    }
    ~AsNobody()
    {
        if (switched_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool ok() const { return switched_ || ::geteuid() != 0; }

private:
    bool switched_ = false;
};

inline void setMode(const QString& path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// Gives the file to that user and group, when this process may (as root); else leaves it alone.
inline void setOwner(const QString& path, uid_t id)
{
    if (::geteuid() == 0)
        (void)::chown(QFile::encodeName(path).constData(), id, gid_t(id));
}
