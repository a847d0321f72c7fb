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

    void openUrl(const QUrl& url, Outcome outcome) override
    {
        opened.append(url);
        if (outcome)
            outcome(opens);
    }

    void revealFiles(const QStringList& paths, Outcome outcome) override
    {
        revealed.append(paths);
        if (outcome)
            outcome(opens);
    }
    void openWith(const QString& path) override { openedWith.append(path); }
    bool canSendEmail() const override { return emailAvailable; }
    void sendByEmail(const QStringList& paths, Outcome outcome) override
    {
        emailed.append(paths);
        if (outcome)
            outcome(opens);
    }

    // The outcome of openUrl, sendByEmail and revealFiles: false as on a desktop without a program
    // for the link, without a mail program or without a file manager.
    bool opens = true;
    QList<QUrl> opened;
    QList<QStringList> revealed;
    QStringList openedWith;
    QList<QStringList> emailed;
    bool emailAvailable = true;
};
