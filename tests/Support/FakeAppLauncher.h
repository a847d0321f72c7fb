#pragma once

// A launcher that starts nothing: it records what it was asked to start and succeeds or fails as
// the test says.

#include "Tarnel/Platform/AppLauncher.h"

#include <functional>
#include <vector>

class FakeAppLauncher final : public AppLauncher
{
public:
    struct Launch
    {
        QString program;
        QStringList arguments;
    };

    bool succeeds = true;
    // Runs inside every start, to look at the application at that moment.
    std::function<void()> duringStart;
    std::vector<Launch> launches;

    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        if (duringStart)
            duringStart();
        launches.push_back({program, arguments});
        return succeeds;
    }
};
