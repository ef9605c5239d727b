#pragma once
// Acting as an unprivileged user: root ignores permission bits, and the tests may run as root.

#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, the process acts as uid and gid 65534 ("nobody"), so permission bits bind even
// when the tests run as root. A plain user stays who they are: the bits bind already.
class AsNobody
{
public:
    AsNobody()
    {
        if (::geteuid() != 0)
            return;
        if (::setegid(65534) != 0)
            return;
        if (::seteuid(65534) != 0) {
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
