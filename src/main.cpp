#include "QuilloryCore/Product/BuildInfo.h"
#include "Tarnel/App/CommandLine.h"
#include "Tarnel/App/CorvaneApp.h"
#include "Tarnel/Platform/WaylandSession.h"

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Printing the version needs no display.
    if (CommandLine::parse(arguments) == CommandLine::Request::PrintVersion) {
        std::printf("Quillory %s\n", BuildInfo::version);
        return 0;
    }
    WaylandSession::preferXwayland();
    CorvaneApp app(argc, argv);
    return app.exec();
}
