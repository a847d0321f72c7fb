#pragma once

// The desktop's services through the freedesktop.org conventions: links through xdg-open, files
// shown through the file manager's D-Bus interface (org.freedesktop.FileManager1), else by opening
// their folder; the program chooser of the desktop portal (org.freedesktop.portal.OpenURI), else
// the file's default program; e-mail through xdg-email.
//
// xdg-open is waited for, never detached: it starts fine and fails later when the desktop has no
// program for the link, and only its exit tells. It may run as long as the program it started (it
// waits for some), so it is never ended by us, not even when the application quits.

#include "DesktopServices.h"

#include <QDBusConnection>
#include <QString>

class XdgDesktopServices final : public DesktopServices
{
public:
    // The file manager is asked on this bus; links are handed to `opener` (a program that takes
    // the link as its one argument and exits with 0 once it was opened).
    explicit XdgDesktopServices(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QString opener = QStringLiteral("xdg-open"));

    // Asynchronous: the outcome comes when the opener has ended.
    void openUrl(const QUrl& url, Outcome outcome) override;
    // Asynchronous: the folder is opened once the file manager has failed to answer.
    void revealFiles(const QStringList& paths, Outcome outcome) override;
    // Asynchronous: the default program opens the file once the portal has failed to answer.
    void openWith(const QString& path) override;
    bool canSendEmail() const override;
    void sendByEmail(const QStringList& paths) override;

    // xdg-email's arguments for the files: one "--attach" per file, as separate arguments so that
    // no shell ever reads a path.
    static QStringList emailArguments(const QStringList& paths);

private:
    QDBusConnection m_bus;
    QString m_opener;
};
