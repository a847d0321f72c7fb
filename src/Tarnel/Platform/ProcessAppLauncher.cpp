/*
 * Passes a launch to QProcess and returns whether it started.
 */
#include "ProcessAppLauncher.h"

#include <QProcess>

bool ProcessAppLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}
