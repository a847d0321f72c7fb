/*
 * Builds the support mail link; the user id does not affect it.
 */
#include "AppInfo.h"

#include "QuilloryCore/BuildInfo.h"

namespace AppInfo {

QUrl contactURL(const QString& /*userID*/)
{
    return QUrl(QStringLiteral("mailto:") + QLatin1String(BuildInfo::supportEmail));
}

} // namespace AppInfo
