#pragma once

// What the desktop does for the application with things outside it: opening a link (a web page, a
// mail link) in the program the user chose for it. Tests install a fake so that nothing opens; until
// then the desktop's own services answer. GUI thread only.

#include "Tarnel/Platform/SharedSlot.h"

class QUrl;

class DesktopServices : public SharedSlot<DesktopServices>
{
public:
    virtual ~DesktopServices() = default;

    // Hands the link to its program; false when the desktop has none for it or could not start it.
    virtual bool openUrl(const QUrl& url) = 0;

private:
    friend class SharedSlot<DesktopServices>;
    static DesktopServices& standIn();
};
