#pragma once

// What the desktop does for the application with things outside it: opening a link (a web page, a
// mail link) in the program the user chose for it. Tests install a fake so that nothing opens.
// GUI thread only.

class QUrl;

class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // The installed services, else the desktop's own.
    static DesktopServices& shared();
    // Installs `services` (not owned; it must outlive its use here); null brings the desktop's back.
    static void setShared(DesktopServices* services);

    // Hands the link to its program; false when the desktop has none for it or could not start it.
    virtual bool openUrl(const QUrl& url) = 0;
};
