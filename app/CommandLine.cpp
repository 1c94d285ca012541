/*
 * Checks the arguments before Qt sees them and turns them into an exit status or a go-ahead. The
 * scan runs left to right and stops at the first argument that settles the matter: a request for
 * help or the version, or something it does not recognise. Arguments that belong to Qt are stepped
 * over without being acted on or removed. All output goes through one helper that writes in the
 * local 8-bit encoding, help and version to stdout and complaints to stderr. No state is kept
 * between calls.
 */
#include "CommandLine.h"

#include "Version.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace
{

// Qt's own options, read by QApplication, its platform plugins and its styles. Qt takes
// them with one dash or two; those in the first list take a value, as the next argument
// or after '='.
constexpr std::string_view qtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                                   "platformtheme",   "plugin",
                                                   "display",         "name",
                                                   "visual",          "geometry",
                                                   "qwindowgeometry", "title",
                                                   "qwindowtitle",    "icon",
                                                   "qwindowicon",     "style",
                                                   "stylesheet",      "session",
                                                   "qmljsdebugger"};
constexpr std::string_view qtFlags[] = {"reverse", "testability", "widgetcount",
                                        "nograb",  "dograb",      "sync"};

// Taking the array by reference lets N be deduced, so lists of different lengths share this one
// function. The match is exact and case-sensitive.
template <std::size_t N> bool listed(const std::string_view (&list)[N], std::string_view name)
{
    for (std::string_view entry : list)
        if (entry == name)
            return true;
    return false;
}

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    // The bytes are written with their length, not as a format string, so a '%' in a user's
    // argument comes out as typed.
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString programName(const char *argv0)
{
    const char *slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    // "/usr/bin/tamzo" gives "tamzo", and a name without a slash is used whole. A null or empty
    // argv[0] falls back to the fixed name.
    return QString::fromLocal8Bit(slash ? slash + 1 : (argv0 && *argv0 ? argv0 : "tamzo"));
}

int wrongArgument(const QString &program, const QString &complaint)
{
    // The two-argument arg() replaces both markers in one pass, so a "%1" inside the complaint is
    // not itself substituted.
    print(stderr, QStringLiteral("%1: %2\n").arg(program, complaint));
    print(stderr, QStringLiteral("Try '%1 --help' for more information.\n").arg(program));
    return 2;
}

void printHelp(const QString &program)
{
    print(stdout,
          QStringLiteral(
              "Usage: %1 [Qt options]\n"
              "Shows the seconds left until a moment you choose, in a small strip on the "
              "desktop.\n"
              "Click the digits to set the moment; drag the strip to move it.\n"
              "\n"
              "Options:\n"
              "  -h, --help      show this help and exit\n"
              "  -v, --version   show the version and exit\n"
              "\n"
              "Qt's own options, such as -platform NAME and -display DISPLAY, are passed to Qt.\n"
              "The settings are kept in the file TAMZO.CFG beside the program, or in your own\n"
              "copy of it where the program's folder is closed to you. See tamzo(1).\n")
              .arg(program));
}

} // namespace

int handleCommandLine(int argc, const char *const *argv)
{
    const QString program = programName(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg == "-h" || arg == "--help") {
            printHelp(program);
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            print(stdout, QStringLiteral("Tamzo %1\n").arg(QStringLiteral(TAMZO_VERSION)));
            return 0;
        }
        // The size test comes first, so an empty argument never reaches arg[0]. A lone "-" and a
        // bare "--" are refused here too.
        if (arg.size() < 2 || arg[0] != '-' || arg == "--")
            return wrongArgument(
                program,
                QStringLiteral("unexpected argument '%1'").arg(QString::fromLocal8Bit(argv[i])));
        std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        if (listed(qtFlags, name))
            continue;
        // The '=' form carries its value along: "--style=fusion" is looked up as "style", and no
        // further argument is consumed.
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos && listed(qtOptionsWithValue, name.substr(0, equals)))
            continue;
        if (listed(qtOptionsWithValue, name)) {
            if (i + 1 >= argc)
                return wrongArgument(program, QStringLiteral("option '%1' needs a value")
                                                  .arg(QString::fromLocal8Bit(argv[i])));
            // The value is skipped unread, so in "-title --help" the second word is a title and
            // prints no help.
            ++i;
            continue;
        }
        return wrongArgument(
            program, QStringLiteral("unknown option '%1'").arg(QString::fromLocal8Bit(argv[i])));
    }
    return -1;
}

int tellNoDisplay(const char *argv0, const QString &tried)
{
    print(stderr,
          QStringLiteral("%1: could not connect to display: %2\n").arg(programName(argv0), tried));
    return 1;
}
