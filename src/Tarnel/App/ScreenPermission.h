#pragma once

// The application's view of the permission to read the screen: whether capture is allowed now
// (`granted`), whether the application has asked for it (`requested`, kept in the settings as
// "screenRecordingRequested"), and the steps that ask for it and that restart the application, for
// a system that applies a new grant only in a new process. The permission banner and onboarding
// show it; captures do not use it, since the capture coordinator asks the system itself before each
// one.
//
// `QUILLORY_SIMULATE_NO_SCREEN_PERMISSION=1` reports the permission missing whatever the system
// says, so that the banner can be seen where the permission always exists (X11).
//
// While it is missing the permission is checked again every 3 seconds and whenever the application
// becomes active. GUI thread only; both properties publish only real changes.

#include <QObject>
#include <QPointer>

class AppLauncher;
class HotkeyManager;
class QTimer;
class ScreenCaptureAccess;
class SingleInstance;

class ScreenPermission final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool granted READ granted NOTIFY grantedChanged)
    Q_PROPERTY(bool requested READ requested NOTIFY requestedChanged)

public:
    // On the system's screen access, starting new instances as processes and the application's hot
    // keys; created on first use, never released.
    static ScreenPermission& shared();

    ScreenPermission(ScreenCaptureAccess& access, AppLauncher& launcher, HotkeyManager& hotkeys);
    ~ScreenPermission() override;

    bool granted() const { return m_granted; }
    bool requested() const { return m_requested; }
    // Whether the desktop has such a permission at all (X11 has none). Such a desktop applies its
    // answer at once, so a relaunch changes nothing there.
    bool asksTheUser() const;

    // The running instance's socket, which a relaunch hands to the new instance; none by default.
    void setSingleInstance(SingleInstance* instance);

    // Notes the request for good and asks the system; after a refusal, asks again (openSettings()).
    void request();
    // Linux has no settings page of this permission to open: forgets the refusal the desktop keeps
    // for this application, so that the desktop asks the user again, and asks.
    void openSettings();
    // Starts a new instance of the application with this one's arguments and quits. The socket and
    // the hot keys are let go first, or the new instance would hand its launch to this one and find
    // its keys taken; when it cannot be started, this instance takes them back and keeps running.
    // The edits are saved first (QuitGuard).
    void relaunch();

Q_SIGNALS:
    void grantedChanged();
    void requestedChanged();

private:
    bool check() const;
    void recheck();
    void startPollingIfNeeded();
    void setGranted(bool granted);
    void setRequested(bool requested);
    void relaunchNow();

    ScreenCaptureAccess& m_access;
    AppLauncher& m_launcher;
    HotkeyManager& m_hotkeys;
    QPointer<SingleInstance> m_instance;
    bool m_granted = false;
    bool m_requested = false;
    // Repeating, named "permissionTimer"; exists exactly while the permission is missing.
    QTimer* m_timer = nullptr;
};
