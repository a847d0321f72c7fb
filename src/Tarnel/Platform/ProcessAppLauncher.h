#pragma once

// Starts programs with QProcess, detached from this process.

#include "AppLauncher.h"

class ProcessAppLauncher final : public AppLauncher
{
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};
