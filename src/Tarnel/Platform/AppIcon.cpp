#include "AppIcon.h"

#include "QuilloryCore/Product/BuildInfo.h"
#include "Tarnel/Platform/SymbolIcon.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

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
    // A symbolic icon is drawn in one dark grey for the desktop to recolour, which Qt does not do.
    return SymbolIcon::tinted(themed(QLatin1String(BuildInfo::applicationID) + QStringLiteral("-symbolic")),
                              QGuiApplication::palette().color(QPalette::WindowText));
}

} // namespace AppIcon
