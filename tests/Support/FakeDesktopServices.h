#pragma once

// Desktop services that open nothing and remember every link they were asked to open, every file to
// open with a chosen program, every set of files to show or to send. They can send e-mail unless
// told otherwise. Installed for its lifetime.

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
        return true;
    }

    void revealFiles(const QStringList& paths) override { revealed.append(paths); }
    void openWith(const QString& path) override { openedWith.append(path); }
    bool canSendEmail() const override { return emailAvailable; }
    void sendByEmail(const QStringList& paths) override { emailed.append(paths); }

    QList<QUrl> opened;
    QList<QStringList> revealed;
    QStringList openedWith;
    QList<QStringList> emailed;
    bool emailAvailable = true;
};
