#pragma once

// What the desktop does for the application with things outside it: opening a link (a web page, a
// mail link) in the program the user chose for it, opening a file in a program the user picks,
// attaching files to a new e-mail, and showing files in the file manager. Tests
// install a fake so that nothing opens; until then the desktop's own services answer. GUI thread
// only.

#include "Tarnel/Platform/SharedSlot.h"

#include <QStringList>

class QUrl;

class DesktopServices : public SharedSlot<DesktopServices>
{
public:
    virtual ~DesktopServices() = default;

    // Hands the link to its program; false when the desktop has none for it or could not start it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Shows the files (absolute paths, one or several) selected in the file manager, or at least
    // the first one's folder. Whether the files exist is not checked; nothing is reported.
    virtual void revealFiles(const QStringList& paths) = 0;
    // Asks the user which program should open the file (an absolute path), and opens it there.
    virtual void openWith(const QString& path) = 0;
    // Whether the desktop can start a new e-mail with attachments.
    virtual bool canSendEmail() const = 0;
    // Starts a new e-mail in the user's mail program with the files (absolute paths) attached.
    virtual void sendByEmail(const QStringList& paths) = 0;

private:
    friend class SharedSlot<DesktopServices>;
    static DesktopServices& standIn();
};
