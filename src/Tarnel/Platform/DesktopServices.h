#pragma once

// What the desktop does for the application with things outside it: opening a link (a web page, a
// mail link) in the program the user chose for it, and showing files in the file manager. Tests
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

private:
    friend class SharedSlot<DesktopServices>;
    static DesktopServices& standIn();
};
