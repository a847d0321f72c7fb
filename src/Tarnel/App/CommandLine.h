#pragma once

// What the `quillory` command line asks for, read before the application object exists so that
// --help, --version and a mistyped option need no display.
//
// Qt's own options (-platform, -display, -session and the like, with one dash or two) are left for
// the application object to take; any other argument is a mistake.

#include "Tarnel/Capture/CaptureMode.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace CommandLine {

enum class Action
{
    Start,
    PrintVersion,
    PrintHelp,
    // The arguments hold a mistake, which `problem` names.
    Refuse,
};

struct Request
{
    Action action = Action::Start;
    // For Start: the capture to begin, in the running instance or in this one once it is up.
    std::optional<CaptureMode> capture;
    QString problem;
};

// `arguments` begins with the program's name.
Request parse(const QStringList& arguments);

// The usage text, ending in a newline.
QString helpText();

} // namespace CommandLine
