/*
 * Joins a program name, chosen at run time, with the capture option and the mode's word.
 */
#include "CaptureCommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString program()
{
    const QString name = QStringLiteral("quillory");
    const QString self = QCoreApplication::applicationFilePath();
    const QString onPath = QStandardPaths::findExecutable(name);
    // Canonical paths resolve symbolic links, so a link on PATH leading to this executable still
    // gives the short name.
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(self).canonicalFilePath())
        return name;
    return self.contains(QLatin1Char(' ')) ? QLatin1Char('"') + self + QLatin1Char('"') : self;
}

} // namespace

QString captureCommand(CaptureMode mode)
{
    return program() + QStringLiteral(" --capture ") + commandName(mode);
}
