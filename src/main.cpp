/*
 * Turns the command line into one outcome: the version, the help, a refusal with status 2, or the
 * running app. The first three return from the switch before the application object is built; a
 * version request can also run the plugin check and take its status. A start request leaves the
 * switch, and the app's event loop then gives the exit status.
 */
#include "QuilloryCore/Plugins/PluginLibrary.h"
#include "QuilloryCore/Product/BuildInfo.h"
#include "Tarnel/App/CommandLine.h"
#include "Tarnel/App/CorvaneApp.h"
#include "Tarnel/Platform/SessionBus.h"
#include "Tarnel/Platform/WaylandSession.h"

#include <algorithm>
#include <cstdio>

namespace {

// An install's self-check: where the plugins were found and whether each loads; status 1 when one
// does not or none was found.
int printPluginCheck()
{
    const QStringList lines = PluginLibrary::check();
    for (const QString& line : lines)
        std::printf("%s\n", line.toLocal8Bit().constData());
    // all_of is true for an empty list, so the return below needs its own emptiness test to give 1
    // when no plugin was found.
    const bool allLoad = std::all_of(lines.begin(), lines.end(),
                                     [](const QString& line) { return line.startsWith(QLatin1String("ok ")); });
    return !lines.isEmpty() && allLoad ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Help, the version and a mistake need no display.
    const CommandLine::Request request = CommandLine::parse(arguments);
    switch (request.action) {
    case CommandLine::Action::PrintVersion:
        std::printf("Quillory %s\n", BuildInfo::version);
        // Only the variable's presence counts: a value of 0 still runs the check.
        return qEnvironmentVariableIsSet("QUILLORY_PLUGIN_CHECK") ? printPluginCheck() : 0;
    case CommandLine::Action::PrintHelp:
        std::fputs(CommandLine::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "quillory: %s\n\n%s", request.problem.toLocal8Bit().constData(),
                     CommandLine::helpText().toLocal8Bit().constData());
        return 2;
    case CommandLine::Action::Start:
        break;
    }
    WaylandSession::preferXwayland();
    SessionBus::locateAhead();
    CorvaneApp app(argc, argv, request.capture);
    return app.exec();
}
