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
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(self).canonicalFilePath())
        return name;
    return self.contains(QLatin1Char(' ')) ? QLatin1Char('"') + self + QLatin1Char('"') : self;
}

QString argument(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::Area:
        return QStringLiteral("area");
    case CaptureMode::Window:
        return QStringLiteral("window");
    case CaptureMode::FullScreen:
        return QStringLiteral("screen");
    }
    return QString();
}

} // namespace

QString captureCommand(CaptureMode mode)
{
    return program() + QStringLiteral(" --capture ") + argument(mode);
}
