/*
 * Looks each icon up in the desktop's theme by a name built from the application id, with the
 * embedded SVG of the same name as the fallback.
 */
#include "AppIcon.h"

#include "QuilloryCore/Product/BuildInfo.h"

namespace {

QString symbolicFileName()
{
    return QLatin1String(BuildInfo::applicationID) + QStringLiteral("-symbolic");
}

QIcon themed(const QString& name)
{
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg")));
}

} // namespace

namespace AppIcon {

QIcon application()
{
    return themed(QLatin1String(BuildInfo::applicationID));
}

QIcon symbolic()
{
    return themed(symbolicFileName());
}

} // namespace AppIcon
