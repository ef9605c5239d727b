#pragma once
// A small tree of recipe files for the collection's tests, owned by the unprivileged user the
// commands run as, with a second file system of its own (a tmpfs) when the test may mount one.

#include "Nobody.h"
#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/mount.h>

class CollectionTree
{
public:
    // program/ holds Tea.txt, Soup.txt, Desserts/Tea.txt and an empty Soups/; other/ is the
    // mount point of the second file system, whose folder Far/ belongs to the user while other/
    // itself does not (so no trash can be made there for them).
    CollectionTree()
    {
        setMode(root(), 0755);
        QDir().mkpath(root() + "/other");
        mounted_ = ::mount("tmpfs", QFile::encodeName(root() + "/other").constData(), "tmpfs", 0,
                           "size=1m,mode=0755") == 0;
        if (!mounted_)
            why_ = QStringLiteral("cannot mount a tmpfs of the test's own (that needs root): %1")
                       .arg(QString::fromLocal8Bit(::strerror(errno)));
        QDir().mkpath(root() + "/home");
        setOwner(root() + "/home", 65534);
    }
    ~CollectionTree()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(root() + "/other").constData(), MNT_DETACH);
    }

    // Lays out the starting tree again.
    void reset()
    {
        for (const QString& name : {QStringLiteral("program"), QStringLiteral("other/Far")}) {
            setMode(root() + "/" + name, 0755);
            QDir(root() + "/" + name).removeRecursively();
        }
        QDir(root() + "/home").removeRecursively();
        QDir().mkpath(root() + "/home");
        QDir().mkpath(root() + "/program/Desserts");
        QDir().mkpath(root() + "/program/Soups");
        writeBytes(root() + "/program/Tea.txt", "tea");
        writeBytes(root() + "/program/Soup.txt", "soup");
        writeBytes(root() + "/program/Desserts/Tea.txt", "sweet tea");
        if (mounted_)
            QDir().mkpath(root() + "/other/Far");
        for (const QString& p :
             {QStringLiteral("home"), QStringLiteral("program"), QStringLiteral("program/Desserts"),
              QStringLiteral("program/Soups"), QStringLiteral("program/Tea.txt"),
              QStringLiteral("program/Soup.txt"), QStringLiteral("program/Desserts/Tea.txt"),
              QStringLiteral("other/Far")})
            setOwner(root() + "/" + p, 65534);
    }

    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return root() + "/" + relative; }
    bool mounted() const { return mounted_; }
    QString whyNotMounted() const { return why_; }

    // Every folder ("name/") and file ("name=bytes") of program/ and other/, hidden ones
    // included, in order.
    QStringList tree() const
    {
        QStringList out;
        for (const QString& top : {QStringLiteral("program"), QStringLiteral("other")}) {
            QDirIterator it(path(top),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString p = it.next();
                const QString rel = QDir(root()).relativeFilePath(p);
                if (it.fileInfo().isDir())
                    out << rel + "/";
                else
                    out << rel + "=" + QString::fromUtf8(readBytes(p));
            }
        }
        out.sort();
        return out;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};
