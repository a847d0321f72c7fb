#pragma once

// Starts another program as a process of its own, which goes on running when this one ends. The
// application uses it to start a new instance of itself.

#include <QString>
#include <QStringList>

class AppLauncher
{
public:
    virtual ~AppLauncher() = default;

    // Whether the program could be started with these arguments.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};
