#include "CommandLine.h"

namespace CommandLine {

Request parse(const QStringList& arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--version")) ? Request::PrintVersion : Request::Start;
}

} // namespace CommandLine
