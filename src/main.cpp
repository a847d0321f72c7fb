#include <cstdio>

#include <QCoreApplication>

#include "QuilloryCore/BuildInfo.h"
#include "Tarnel/App/CommandLine.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (CommandLine::parse(app.arguments()) == CommandLine::Request::PrintVersion) {
        std::printf("Quillory %s\n", BuildInfo::version);
        return 0;
    }
    std::fprintf(stderr, "Quillory %s: the application is not assembled yet; only its core library is.\n",
                 BuildInfo::version);
    return 1;
}
