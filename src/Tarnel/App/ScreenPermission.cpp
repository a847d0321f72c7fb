/*
 * Caches the system's answer about reading the screen and keeps it current from three triggers:
 * the application becoming active, the access object's status callback and a timer. They end in
 * recheck(), as request() does, which publishes the state first and then starts or drops the timer
 * to match it. A relaunch waits for QuitGuard before it gives up the socket and the hot keys, and
 * takes both back when the new process does not start.
 */
#include "ScreenPermission.h"

#include "Tarnel/App/QuitGuard.h"
#include "Tarnel/App/SingleInstance.h"
#include "Tarnel/Platform/AppLauncher.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/ScreenCaptureAccess.h"
#include "Tarnel/Shared/BoolSetting.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/PropertyChange.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTimer>
#include <utility>

namespace {

const QString requestedKey = QStringLiteral("screenRecordingRequested");
constexpr int pollIntervalMs = 3000;

} // namespace

ScreenPermission& ScreenPermission::shared()
{
    // The instance is held by a plain pointer, so its destructor does not run at exit, when other
    // statics may already be gone.
    static ScreenPermission* const permission = new ScreenPermission(
        Backends::screenCaptureAccess(), Backends::appLauncher(), HotkeyManager::shared());
    return *permission;
}

// check() runs in the initialiser list and reads m_access, so m_access must stay declared before
// m_granted.
ScreenPermission::ScreenPermission(ScreenCaptureAccess& access, AppLauncher& launcher, HotkeyManager& hotkeys)
    : m_access(access), m_launcher(launcher), m_hotkeys(hotkeys), m_granted(check()),
      m_requested(boolSetting(requestedKey, false))
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            recheck();
    });
    // An answer of the desktop shows at once, before the picture that follows it is taken.
    m_access.onStatusChange = [this] { recheck(); };
    startPollingIfNeeded();
}

ScreenPermission::~ScreenPermission()
{
    // The callback captures this object, but the access object is only borrowed and may live on,
    // so the callback is cleared here.
    m_access.onStatusChange = {};
}

void ScreenPermission::setSingleInstance(SingleInstance* instance)
{
    m_instance = instance;
}

bool ScreenPermission::asksTheUser() const
{
    return m_access.asksTheUser();
}

bool ScreenPermission::check() const
{
    if (qgetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION") == "1")
        return false;
    return m_access.status() == ScreenCaptureAccess::Status::Granted;
}

void ScreenPermission::recheck()
{
    // The state is set first, because startPollingIfNeeded() decides by m_granted.
    setGranted(check());
    startPollingIfNeeded();
}

void ScreenPermission::startPollingIfNeeded()
{
    if (m_granted) {
        // Also from the timer's own firing: a timer may be deleted while it reports a timeout.
        delete std::exchange(m_timer, nullptr);
        return;
    }
    // A timer already running is left alone, so repeated checks do not restart its interval.
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("permissionTimer"));
    m_timer->setInterval(pollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ScreenPermission::recheck);
    m_timer->start();
}

void ScreenPermission::request()
{
    setRequested(true);
    // Stored before the system is asked, so the request stays noted whatever the answer is.
    QSettings().setValue(requestedKey, true);
    // A refusal the desktop keeps would answer a plain request at once.
    if (m_access.preflight())
        m_access.request();
    else
        openSettings();
    recheck();
}

void ScreenPermission::openSettings()
{
    m_access.askAgain();
}

void ScreenPermission::relaunch()
{
    QuitGuard::shared().run([this] { relaunchNow(); });
}

void ScreenPermission::relaunchNow()
{
    // The pointer is null when no instance was set or when it has been destroyed; the relaunch
    // then leaves the socket out.
    if (m_instance)
        m_instance->stopListening();
    m_hotkeys.releaseAll();
    // The first argument is the program itself, so arguments of "app", "a", "b" pass on only "a"
    // and "b".
    if (m_launcher.startDetached(QCoreApplication::applicationFilePath(),
                                 QCoreApplication::arguments().mid(1))) {
        QCoreApplication::quit();
        return;
    }
    qWarning("Quillory: could not start a new instance, so this one keeps running");
    if (m_instance)
        m_instance->listenAgain();
    m_hotkeys.grabAgain();
}

void ScreenPermission::setGranted(bool granted)
{
    PropertyChange::set(*this, m_granted, granted, &ScreenPermission::grantedChanged);
}

void ScreenPermission::setRequested(bool requested)
{
    PropertyChange::set(*this, m_requested, requested, &ScreenPermission::requestedChanged);
}
