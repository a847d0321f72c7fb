#pragma once

// The desktop's services through the freedesktop.org conventions that Qt follows (xdg-open and the
// desktop portal for links).

#include "DesktopServices.h"

class XdgDesktopServices final : public DesktopServices
{
public:
    bool openUrl(const QUrl& url) override;
};
