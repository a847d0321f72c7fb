#pragma once

// The desktop's services through the freedesktop.org conventions: links through Qt (xdg-open and
// the desktop portal), files shown through the file manager's D-Bus interface
// (org.freedesktop.FileManager1), else by opening their folder; the program chooser of the desktop
// portal (org.freedesktop.portal.OpenURI), else the file's default program; e-mail through
// xdg-email.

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
    // Asynchronous: the default program opens the file once the portal has failed to answer.
    void openWith(const QString& path) override;
    bool canSendEmail() const override;
    void sendByEmail(const QStringList& paths) override;

    // xdg-email's arguments for the files: one "--attach" per file, as separate arguments so that
    // no shell ever reads a path.
    static QStringList emailArguments(const QStringList& paths);

private:
    QDBusConnection m_bus;
};
