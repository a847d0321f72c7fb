#pragma once

// Where the desktop keeps what the user answered to its screenshot question: the portal's
// permission store (org.freedesktop.impl.portal.PermissionStore), table "screenshot", entry
// "screenshot", one answer ("yes" or "no") per application. The portal knows a program outside a
// sandbox by an empty id (which every such program shares) or, in newer versions, by its
// application id; both are this application's own. Only desktops that ask (GNOME) write there.
//
// The calls are quick questions to a local service, answered at once; where there is no store,
// nothing is found and nothing is removed. GUI thread.

#include <QDBusConnection>
#include <QStringList>

class PortalPermissionStore final
{
public:
    PortalPermissionStore(QDBusConnection bus, QStringList applicationIds);

    // Whether the store holds a refusal of screenshots for this application.
    bool refusesScreenshots() const;
    // Removes this application's refusal, so that the desktop asks again at the next picture;
    // whether there was one.
    bool forgetScreenshotRefusal();

private:
    QStringList refusingIds() const;

    QDBusConnection m_bus;
    QStringList m_applicationIds;
};
