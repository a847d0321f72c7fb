#pragma once

// Global hot keys on a Wayland desktop that offers the portal org.freedesktop.portal.GlobalShortcuts:
// the desktop binds the keys, the application asks it to.
//
// The grabs of one launch are gathered and sent in one session, made on the next turn of the event
// loop: each hot key is a shortcut named after it, with its description and its keys as the
// preferred trigger, in the XDG shortcut notation ("CTRL+ALT+a"). A digit with Shift is named by the
// keysym it types ("CTRL+at" for Ctrl+Shift+2 on a US keyboard): KDE's compositor matches a key by
// that keysym with Shift dropped, so a trigger "CTRL+SHIFT+2" is never pressed there. The session's token is
// the same at every launch, since KDE names the application's shortcut group after it and keeps the user's
// choice of keys there. The shortcuts go into CreateSession's options as well as into BindShortcuts, since
// some desktops register only those given when the session is made. When the new session already lists every
// shortcut with its keys, BindShortcuts is not called: some desktops answer it by opening their shortcut
// settings, which would greet the user at every launch.
//
// Activated presses the shortcut's id; the keys the desktop reports (trigger_description, at binding
// and on ShortcutsChanged) are what trigger() answers. When the portal's service goes away the keys
// are gone; when it comes back the session is made again. A session the portal refuses is logged once
// and leaves no keys. The session is closed when the keys are released and with the backend.
// GUI thread only.

#include "GlobalHotkeys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <functional>
#include <vector>

class PortalGlobalHotkeys final : public QObject, public GlobalHotkeys
{
    Q_OBJECT

public:
    // Whether the portal on `bus` offers global shortcuts; asks it, waiting at most a short moment.
    static bool isOffered(const QDBusConnection& bus);

    // The keysym name of what a digit types with Shift held on this keyboard ("at"); empty when it
    // has none.
    using ShiftedKeyName = std::function<QString(Qt::Key digit)>;

    PortalGlobalHotkeys(const QDBusConnection& bus, ShiftedKeyName shiftedKeyName);
    ~PortalGlobalHotkeys() override;
    PortalGlobalHotkeys(const PortalGlobalHotkeys&) = delete;
    PortalGlobalHotkeys& operator=(const PortalGlobalHotkeys&) = delete;

    bool bindsKeys() const override { return true; }
    void installEventHandler(Pressed pressed, TriggersChanged changed) override;
    int grab(const Hotkey& hotkey) override;
    void ungrabAll() override;
    QString trigger(quint32 id) const override;
    // The portal's time stamps are not the display's.
    quint32 lastPressTime() const override { return 0; }

private Q_SLOTS:
    void activated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    void scheduleSession();
    void createSession();
    void sessionCreated(uint response, const QVariantMap& results);
    void listShortcuts();
    void bindShortcuts();
    void shortcutsBound(uint response, const QVariantMap& results);
    bool takeTriggers(const QVariant& shortcuts);
    void closeSession();
    void forgetSession();
    void portalVanished();
    void portalAppeared();
    QVariant shortcutList() const;
    QString preferredTrigger(QKeyCombination keys) const;
    const Hotkey* hotkeyNamed(const QString& name) const;

    QDBusConnection m_bus;
    ShiftedKeyName m_shiftedKeyName;
    QDBusServiceWatcher m_portalWatcher;
    std::vector<Hotkey> m_hotkeys;
    // Trigger descriptions by shortcut name, as the desktop last reported them.
    QHash<QString, QString> m_triggers;
    QString m_session;
    bool m_sessionScheduled = false;
    // Raised whenever the session is given up, so that answers to an older one are ignored.
    quint64 m_generation = 0;
    Pressed m_pressed;
    TriggersChanged m_changed;
};
