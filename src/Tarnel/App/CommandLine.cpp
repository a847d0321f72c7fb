/*
 * Parses the arguments in one pass into a `Request`. A mistake returns a refusal at once, while
 * help and version are only noted until the end, so a mistake anywhere wins over both. Options for
 * Qt are recognised only to step over them and their values; the values are not checked.
 */
#include "CommandLine.h"

#include <QStringView>
#include <array>

namespace CommandLine {

namespace {

// Qt's generic and X11 options that take a value, and those that stand alone.
constexpr std::array qtOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                        "qwindowgeometry", "qwindowtitle", "qwindowicon", "display",
                                        "geometry", "name", "title", "style", "stylesheet", "session"};
// An argument after one of these is parsed on its own, whereas one after an option above is
// skipped unread.
constexpr std::array qtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <std::size_t Size> bool isOneOf(QStringView name, const std::array<const char*, Size>& names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// The option's name without its dashes and any "=value".
QStringView optionName(QStringView argument)
{
    // `--platform=xcb` and `-platform` both give `platform`. The argument has to begin with a
    // dash, which `parse` checks first; otherwise its first character would be lost. The view
    // points into the argument's text.
    QStringView name = argument.startsWith(u"--") ? argument.mid(2) : argument.mid(1);
    const qsizetype equals = name.indexOf(u'=');
    return equals < 0 ? name : name.left(equals);
}

Request refusal(const QString& problem)
{
    return Request{Action::Refuse, std::nullopt, problem};
}

} // namespace

Request parse(const QStringList& arguments)
{
    Request request;
    bool help = false;
    bool version = false;
    // Index 0 is the program's name; an empty list leaves the default request.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (argument == QLatin1String("--capture") || argument.startsWith(QLatin1String("--capture="))) {
            // After `=` everything counts as the mode, further `=` signs included. Without it the
            // next argument is taken whatever it is, so in `--capture --help` the second word is
            // not a request for help.
            QString mode;
            if (argument.contains(u'='))
                mode = argument.section(u'=', 1);
            else if (i + 1 < arguments.size())
                mode = arguments[++i];
            else
                return refusal(QStringLiteral("--capture needs a mode: area, window or screen"));
            // A repeated option overrides the earlier mode.
            request.capture = captureModeFromCommandName(mode);
            if (!request.capture)
                return refusal(QStringLiteral("unknown capture mode \"%1\" (area, window or screen)").arg(mode));
        } else if (argument.startsWith(u'-') && isOneOf(optionName(argument), qtOptionsWithValue)) {
            // The value follows unless it was given with "=".
            if (!argument.contains(u'='))
                ++i;
        } else if (!argument.startsWith(u'-') || !isOneOf(optionName(argument), qtFlags)) {
            // Reached by words without a dash too, and by a lone dash, whose name is empty.
            return refusal(QStringLiteral("unknown option \"%1\"").arg(argument));
        }
    }
    // Help wins over version whatever their order.
    if (help)
        request.action = Action::PrintHelp;
    else if (version)
        request.action = Action::PrintVersion;
    return request;
}

QString helpText()
{
    return QStringLiteral("Usage: quillory [option]\n"
                          "Starts Quillory, or shows the window of the one already running.\n"
                          "\n"
                          "Options:\n"
                          "  --capture area|window|screen  Start a capture of an area, a window or the\n"
                          "                                whole screen (starting Quillory first when it\n"
                          "                                is not running)\n"
                          "  --version                     Print the version and exit\n"
                          "  -h, --help                    Print this help and exit\n");
}

} // namespace CommandLine
