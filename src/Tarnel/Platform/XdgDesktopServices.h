#pragma once

// The desktop's services through the freedesktop.org conventions: links through xdg-open, files
// shown through the file manager's D-Bus interface (org.freedesktop.FileManager1), else by opening
// their folder; the program chooser of the desktop portal (org.freedesktop.portal.OpenURI), else
// the file's default program; e-mail through xdg-email.
//
// xdg-open and xdg-email are waited for, never detached: they start fine and fail later when the
// desktop has no program for the link or the mail, and only their exit tells. Either may run as
// long as the program it started (it waits for some), so it is never ended by us, not even when
// the application quits.

#include "DesktopServices.h"

#include <QDBusConnection>
#include <QString>

class XdgDesktopServices final : public DesktopServices
{
public:
    // The file manager is asked on this bus; links are handed to `opener` (a program that takes
    // the link as its one argument and exits with 0 once it was opened), files to mail to `mailer`
    // (which takes emailArguments() and exits with 0 once the mail program has them).
    explicit XdgDesktopServices(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QString opener = QStringLiteral("xdg-open"),
                                QString mailer = QStringLiteral("xdg-email"));

    // Asynchronous: the outcome comes when the opener has ended.
    void openUrl(const QUrl& url, Outcome outcome) override;
    // Asynchronous: the folder is opened once the file manager has failed to answer.
    void revealFiles(const QStringList& paths, Outcome outcome) override;
    // Asynchronous: the default program opens the file once the portal has failed to answer.
    void openWith(const QString& path) override;
    bool canSendEmail() const override;
    // Asynchronous: the outcome comes when the mailer has ended.
    void sendByEmail(const QStringList& paths, Outcome outcome) override;

    // xdg-email's arguments for the files: one "--attach" per file, as separate arguments so that
    // no shell ever reads a path.
    static QStringList emailArguments(const QStringList& paths);

private:
    QDBusConnection m_bus;
    QString m_opener;
    QString m_mailer;
};
