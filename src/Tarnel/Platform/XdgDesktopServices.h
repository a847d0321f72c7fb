#pragma once

// The desktop's services through the freedesktop.org conventions: links through Qt (xdg-open and
// the desktop portal), files shown through the file manager's D-Bus interface
// (org.freedesktop.FileManager1), else by opening their folder.

#include "DesktopServices.h"

#include <QDBusConnection>

class XdgDesktopServices final : public DesktopServices
{
public:
    // The file manager is asked on this bus.
    explicit XdgDesktopServices(QDBusConnection bus = QDBusConnection::sessionBus());

    bool openUrl(const QUrl& url) override;
    // Asynchronous: the folder is opened once the file manager has failed to answer.
    void revealFiles(const QStringList& paths) override;

private:
    QDBusConnection m_bus;
};
