/*
 * Sorts the arguments into files to open, files to import, or a reason not to run at all.
 * parseCommandLine walks them once from left to right, asks qtOptionLength how many belong to Qt,
 * and fills a CommandLine. handedOver flattens that result into one string list for a program
 * already running, and splitHandedOver cuts it apart again at the same mark, so the two must
 * change together. The texts are only built here; printing them is left to the caller.
 */
#include "app/CommandLine.h"

#include <QDir>

namespace app {
namespace {

// The options Qt's application object takes for itself (and removes) are left to it: the
// command line is read before that object exists, since --help, --version and a refusal need
// no display.
int qtOptionLength(const QString& arg)
{
    static const QStringList withValue = {
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
        QStringLiteral("display"),         QStringLiteral("geometry"),
        QStringLiteral("style"),           QStringLiteral("stylesheet"),
        QStringLiteral("title"),           QStringLiteral("name"),
        QStringLiteral("visual")};
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("sync")};
    // The result is how many arguments the option takes up, 0 when it is not Qt's: "-platform xcb"
    // gives 2, "--style=fusion" and "-reverse" give 1.
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        // With '=' the value sits in the same argument, so one is taken. A flag written that way,
        // as in "-sync=1", gives 0 and ends up refused.
        name.truncate(equals);
        return withValue.contains(name) ? 1 : 0;
    }
    if (withValue.contains(name))
        return 2;
    return flags.contains(name) ? 1 : 0;
}

} // namespace

CommandLine parseCommandLine(const QStringList& args, const QString& startFolder)
{
    CommandLine out;
    const QDir start(startFolder);
    bool options = true;
    bool importing = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const int qtOption = options && arg.startsWith(QLatin1Char('-')) ? qtOptionLength(arg) : 0;
        if (qtOption > 0) {
            // The loop's own ++i takes one step, so a 2 adds one more to pass the value. When the
            // value is missing at the end, the loop just ends.
            i += qtOption - 1;
        } else if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            // Wins over a refusal noted earlier, which is why an unknown option does not end the
            // loop.
            return {CommandLine::Action::Help, {}, {}};
        } else if (options && arg == QLatin1String("--version")) {
            return {CommandLine::Action::Version, {}, {}};
        } else if (options && arg == QLatin1String("--import")) {
            // Holds for the rest of the line, even past "--": "a --import b c" opens a and imports
            // b and c.
            importing = true;
        } else if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // The first unknown option is the one reported. A lone "-" does not come here and
            // counts as a file name.
            if (out.action != CommandLine::Action::Refuse) {
                out.action = CommandLine::Action::Refuse;
                out.refusal = QStringLiteral("marjolet: unknown option '%1'\n"
                                             "Try 'marjolet --help' for more information.\n")
                                  .arg(arg);
            }
        } else if (!arg.isEmpty()) {
            (importing ? out.imports : out.files) << QDir::cleanPath(start.absoluteFilePath(arg));
        }
    }
    if (out.action == CommandLine::Action::Refuse) {
        out.files.clear();
        out.imports.clear();
    }
    return out;
}

namespace {

const QString kImportMark = QStringLiteral("--import");

} // namespace

QStringList handedOver(const CommandLine& line)
{
    QStringList out = line.files;
    if (!line.imports.isEmpty())
        out << kImportMark << line.imports;
    return out;
}

void splitHandedOver(const QStringList& handed, QStringList& open, QStringList& imports)
{
    // "/a", "--import", "/b" splits into "/a" to open and "/b" to import; without the mark the
    // whole list is to open.
    const qsizetype mark = handed.indexOf(kImportMark);
    open = mark < 0 ? handed : handed.mid(0, mark);
    imports = mark < 0 ? QStringList() : handed.mid(mark + 1);
}

QString usageText()
{
    return QStringLiteral(
        "Usage: marjolet [FILE...]\n"
        "       marjolet --import FILE...\n"
        "A recipe book. Opens each recipe FILE in a window of its own, as File > Open does.\n"
        "When Marjolet is already running for this user, the files open there instead.\n"
        "\n"
        "  -h, --help     show this help and end\n"
        "      --version  show the version and end\n"
        "      --import   read the files after it into File > Import Recipes, to import\n"
        "                 recipes from other programs' files (MealMaster and more)\n"
        "  --             end of options: every argument after it is a file\n");
}

QString versionText()
{
    return QStringLiteral("Marjolet " MARJOLET_VERSION "\n");
}

} // namespace app
