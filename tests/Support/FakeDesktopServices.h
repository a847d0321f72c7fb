#pragma once

// Desktop services that open nothing and remember every link they were asked to open and every
// set of files they were asked to show. Installed for its lifetime.

#include "Tarnel/Platform/DesktopServices.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class FakeDesktopServices final : public DesktopServices
{
public:
    FakeDesktopServices() { DesktopServices::setShared(this); }
    ~FakeDesktopServices() override { DesktopServices::setShared(nullptr); }
    FakeDesktopServices(const FakeDesktopServices&) = delete;
    FakeDesktopServices& operator=(const FakeDesktopServices&) = delete;

    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return opens;
    }

    void revealFiles(const QStringList& paths) override { revealed.append(paths); }

    // What openUrl answers: false as on a desktop without a program for the link.
    bool opens = true;
    QList<QUrl> opened;
    QList<QStringList> revealed;
};
