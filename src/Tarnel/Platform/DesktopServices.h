#pragma once

// What the desktop does for the application with things outside it: opening a link (a web page, a
// mail link) in the program the user chose for it, opening a file in a program the user picks,
// attaching files to a new e-mail, and showing files in the file manager. Opening a link, sending
// files and showing files report their outcome once the desktop has answered, which may be later (a program
// that fails after it started) or at once. Tests install a fake so that nothing opens; until then
// the desktop's own services answer. GUI thread only.

#include "Tarnel/Platform/SharedSlot.h"

#include <QStringList>
#include <functional>

class QUrl;

class DesktopServices : public SharedSlot<DesktopServices>
{
public:
    // Called once with true when the link or the files were taken by a program, false when the
    // desktop has none for them or that program failed.
    using Outcome = std::function<void(bool opened)>;

    virtual ~DesktopServices() = default;

    // Hands the link to its program.
    virtual void openUrl(const QUrl& url, Outcome outcome = {}) = 0;
    // Shows the files (absolute paths, one or several) selected in the file manager, or at least
    // the first one's folder. Whether the files exist is not checked.
    virtual void revealFiles(const QStringList& paths, Outcome outcome = {}) = 0;
    // Asks the user which program should open the file (an absolute path), and opens it there.
    virtual void openWith(const QString& path) = 0;
    // Whether the desktop can start a new e-mail with attachments.
    virtual bool canSendEmail() const = 0;
    // Starts a new e-mail in the user's mail program with the files (absolute paths) attached.
    virtual void sendByEmail(const QStringList& paths, Outcome outcome = {}) = 0;

private:
    friend class SharedSlot<DesktopServices>;
    static DesktopServices& standIn();
};
