#pragma once

// What the `quillory` command line asks for before the application starts.

#include <QStringList>

namespace CommandLine {

enum class Request
{
    Start,
    PrintVersion,
};

Request parse(const QStringList& arguments);

} // namespace CommandLine
