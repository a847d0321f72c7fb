#pragma once

// The software updater, created at launch in the direct edition and on first use otherwise. Until
// the update checker arrives it cannot check: `canCheckForUpdates` stays false and a check does
// nothing. GUI thread only.

#include <QObject>

class AppUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    static AppUpdater& shared();

    // Whether "Check for Updates…" is enabled.
    bool canCheckForUpdates() const { return false; }
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();

private:
    AppUpdater() = default;
};
