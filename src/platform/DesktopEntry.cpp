/*
 * Keeps a desktop entry whose Exec value names the running executable. registerApplicationPath
 * stops early if an installed entry exists or the present one already names that path; otherwise
 * it makes the folder and replaces the file. Exec values pass through two layers of escaping:
 * execValue quotes first and applies the string-level escapes last, and execProgram undoes them in
 * the opposite order, so a change to one side needs its mirror in the other.
 */
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace platform {
namespace {

QString& overridden()
{
    static QString dir;
    return dir;
}

bool sameIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// The string-level escapes of a desktop entry value.
QString escapeString(const QString& s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeString(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept; an unknown escape
        // yields the character after the backslash.
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[++i];
            out += n == QLatin1Char('n')   ? QChar('\n')
                   : n == QLatin1Char('t') ? QChar('\t')
                   : n == QLatin1Char('r') ? QChar('\r')
                   : n == QLatin1Char('s') ? QChar(' ')
                                           : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

QString readExec(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        // Each group header sets the flag anew, so an Exec line in another group, such as a
        // desktop action, is passed over.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return execProgram(line.mid(5));
    }
    return {};
}

// Makes `dir` and any missing folder above it, each with the mode of the system's own folders
// (0755, whatever the umask); false when that is not allowed.
bool makeFolder(const QByteArray& dir)
{
    struct stat st
    {
    };
    if (::stat(dir.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = dir.lastIndexOf('/');
    // Parents come first, since mkdir makes one level only; the recursion ends at an existing
    // folder or at a path whose only slash is the leading one.
    if (slash > 0 && !makeFolder(dir.left(slash)))
        return false;
    if (::mkdir(dir.constData(), 0755) != 0)
        return false;
    // The umask cuts mkdir's mode: under 077 the folder would stay 0700, closed to other users,
    // without this.
    return ::chmod(dir.constData(), 0755) == 0;
}

} // namespace

// A dollar sign shows both layers: /opt/a$b is first quoted as "/opt/a\$b", then escapeString
// doubles the backslash, giving "/opt/a\\$b". A backslash in the path ends up as four.
QString execValue(const QString& path)
{
    QString arg = QStringLiteral("\"");
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            arg += QLatin1Char('\\');
        // A single percent sign would begin a field code in an Exec value, so 50% is written 50%%.
        if (c == QLatin1Char('%'))
            arg += QLatin1Char('%');
        arg += c;
    }
    arg += QLatin1Char('"');
    return escapeString(arg);
}

QString execProgram(const QString& value)
{
    const QString v = unescapeString(value);
    QString out;
    qsizetype i = 0;
    if (v.startsWith(QLatin1Char('"'))) {
        for (i = 1; i < v.size() && v[i] != QLatin1Char('"'); ++i) {
            if (v[i] == QLatin1Char('\\') && i + 1 < v.size())
                ++i;
            else if (v[i] == QLatin1Char('%') && i + 1 < v.size() && v[i + 1] == QLatin1Char('%'))
                ++i;
            out += v[i];
        }
        return out;
    }
    for (; i < v.size() && v[i] != QLatin1Char(' '); ++i) {
        if (v[i] == QLatin1Char('%') && i + 1 < v.size() && v[i + 1] == QLatin1Char('%'))
            ++i;
        out += v[i];
    }
    return out;
}

QString applicationsDir()
{
    return overridden().isEmpty() ? QStringLiteral("/usr/local/share/applications") : overridden();
}

void setApplicationsDirForTesting(const QString& dir)
{
    overridden() = dir;
}

QString installedEntry(const QString& executable)
{
    // cleanPath folds the ".." as text, so /usr/bin/x leads to /usr/share/applications.
    return QDir::cleanPath(QFileInfo(executable).path() +
                           QStringLiteral("/../share/applications/" MARJOLET_APP_ID ".desktop"));
}

void registerApplicationPath(const QString& executable)
{
    if (QFileInfo::exists(installedEntry(executable)))
        return;
    const QString name = QFileInfo(executable).fileName();
    const QString file = applicationsDir() + QLatin1Char('/') + name + QStringLiteral(".desktop");
    // An entry that cannot be read or has no Exec line gives an empty path, which differs from the
    // executable's, so the entry is written anew.
    if (QFileInfo::exists(file) && sameIgnoringAsciiCase(readExec(file), executable))
        return;
    // A fresh system has no applications folder under /usr/local yet.
    if (!makeFolder(QFile::encodeName(applicationsDir())))
        return;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Marjolet\n"
                                        "Comment=Recipe book\nExec=") +
                         execValue(executable) +
                         QStringLiteral("\nTerminal=false\nCategories=Utility;\n");
    // The old entry stays in place until commit, which fails if the write did, so a full disk
    // leaves it whole.
    out.write(text.toUtf8());
    out.commit();
}

} // namespace platform
