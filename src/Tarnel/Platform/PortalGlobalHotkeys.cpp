/*
 * Turns grabbed hot keys into the shortcuts of one portal session, and the portal's signals back
 * into presses. The calls follow one another asynchronously: CreateSession, ListShortcuts, then
 * BindShortcuts unless the list already gives keys for every hot key. Each answer is checked
 * against m_generation, which forgetSession() raises, so an answer for a session given up changes
 * nothing. m_hotkeys outlives a session, which lets it be made again when the portal's service
 * returns, while m_triggers is filled from the desktop's reports and emptied with the session.
 */
#include "PortalGlobalHotkeys.h"

#include "PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QKeySequence>
#include <QTimer>
#include <algorithm>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// How long launching waits for the portal to say whether it offers shortcuts.
constexpr int offerTimeoutMs = 2000;

// Binding may wait on the desktop's own shortcut dialog, which the user takes their time with.
constexpr std::chrono::minutes requestTimeout{5};

// The portal's answer for a request it carried out.
constexpr uint succeeded = 0;

// Sends one portal call with its options and hands its answer to `done` (response 2 for a call that
// failed or was never answered); nothing once `context` is gone.
void sendRequest(const QDBusConnection& bus, QDBusMessage call, const QVariantMap& options, QObject* context,
                 std::function<void(uint response, const QVariantMap& results)> done)
{
    call << options;
    auto* request = new PortalRequest(bus, requestTimeout, context);
    QObject::connect(request, &PortalRequest::finished, request,
                     [request, done = std::move(done)](const PortalRequest::Result& result) {
                         // The request goes once it has finished, even by timing out, so an answer
                         // that comes later still is not heard here.
                         request->deleteLater();
                         done(result.response, result.results);
                     });
    request->start(call);
}

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

// The order of the fields is the wire format: operator>> must read them in the same order, and Qt
// derives the D-Bus signature from what is written here.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specializes a Qt template and must stand at global scope, so the unnamed namespace is
// closed before it and opened again after it.
Q_DECLARE_METATYPE(PortalShortcut)

namespace {

void registerShortcutTypes()
{
    // The static local registers the types once, however many backends are made. Qt must know both
    // the entry and the list before a list can be sent as an argument.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

QList<PortalShortcut> shortcutsIn(const QVariant& value)
{
    // Qt hands over a nested D-Bus structure as an unread QDBusArgument. A missing key gives an
    // invalid variant, and so an empty list.
    if (!value.canConvert<QDBusArgument>())
        return {};
    return qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
}

// Newer portals give the session as an object path, older ones as a string.
QString pathIn(const QVariant& value)
{
    return value.canConvert<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path() : value.toString();
}

} // namespace

bool PortalGlobalHotkeys::isOffered(const QDBusConnection& bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    // An unknown interface or a time-out comes back as an error message instead of a reply, and
    // counts as not offered.
    return bus.call(get, QDBus::Block, offerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

PortalGlobalHotkeys::PortalGlobalHotkeys(const QDBusConnection& bus, ShiftedKeyName shiftedKeyName)
    : m_bus(bus), m_shiftedKeyName(std::move(shiftedKeyName)),
      m_portalWatcher(portalService, bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    registerShortcutTypes();
    // The bus connection finds its receivers by name through the meta-object, so both handlers
    // must stay declared as slots that take a QDBusMessage.
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(activated(QDBusMessage)));
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(shortcutsChanged(QDBusMessage)));
    connect(&m_portalWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                // When one owner directly replaces another, both steps run, and in this order: the
                // old session is forgotten first, so that portalAppeared() finds none and
                // schedules a new one.
                if (!oldOwner.isEmpty())
                    portalVanished();
                if (!newOwner.isEmpty())
                    portalAppeared();
            });
}

PortalGlobalHotkeys::~PortalGlobalHotkeys()
{
    // This can call the TriggersChanged handler one last time, so whatever the handler uses must
    // still exist when the backend is destroyed.
    closeSession();
}

void PortalGlobalHotkeys::installEventHandler(Pressed pressed, TriggersChanged changed)
{
    m_pressed = std::move(pressed);
    m_changed = std::move(changed);
}

int PortalGlobalHotkeys::grab(const Hotkey& hotkey)
{
    // A repeated id replaces the earlier hot key: grabbing id 3 twice leaves one entry, with the
    // later keys.
    std::erase_if(m_hotkeys, [&](const Hotkey& held) { return held.id == hotkey.id; });
    m_hotkeys.push_back(hotkey);
    scheduleSession();
    // Says only that the hot key was taken in. Whether the desktop gave it keys shows later, in
    // trigger().
    return grabbed;
}

void PortalGlobalHotkeys::ungrabAll()
{
    // With the list empty, a session turn that is already scheduled makes no session.
    m_hotkeys.clear();
    closeSession();
}

QString PortalGlobalHotkeys::trigger(quint32 id) const
{
    const auto hotkey =
        std::find_if(m_hotkeys.begin(), m_hotkeys.end(), [id](const Hotkey& held) { return held.id == id; });
    // Reports of the portal are kept by name, so the id is first turned into its hot key. An
    // unknown id and a hot key without reported keys both give an empty string.
    return hotkey == m_hotkeys.end() ? QString() : m_triggers.value(hotkey->name);
}

// The grabs of one turn go into one session; a grab after the session was made makes a new one.
void PortalGlobalHotkeys::scheduleSession()
{
    if (m_sessionScheduled)
        return;
    m_sessionScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a grab made from the change handler, which closeSession() may
        // call, schedules another turn.
        m_sessionScheduled = false;
        closeSession();
        createSession();
    });
}

void PortalGlobalHotkeys::createSession()
{
    if (m_hotkeys.empty())
        return;
    const QVariantMap options{
        {QStringLiteral("session_handle_token"), QStringLiteral("quillory")},
        {QStringLiteral("shortcuts"), shortcutList()},
    };
    // The answer is tied to the generation of its call: if the call went out at 4 and
    // closeSession() has since made it 5, the answer is dropped.
    sendRequest(m_bus,
                        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                       QStringLiteral("CreateSession")),
                        options, this,
                        [this, generation = m_generation](uint response, const QVariantMap& results) {
                            if (generation == m_generation)
                                sessionCreated(response, results);
                        });
}

void PortalGlobalHotkeys::sessionCreated(uint response, const QVariantMap& results)
{
    const QString session = pathIn(results.value(QStringLiteral("session_handle")));
    // After a refusal m_session stays empty, so signals are ignored and no keys are reported until
    // a later grab or a return of the portal's service tries again.
    if (response != succeeded || session.isEmpty()) {
        qWarning("Quillory: the desktop refused a session for the capture keys (response %u)", response);
        return;
    }
    m_session = session;
    listShortcuts();
}

void PortalGlobalHotkeys::listShortcuts()
{
    QDBusMessage list = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                       QStringLiteral("ListShortcuts"));
    list << QVariant::fromValue(QDBusObjectPath(m_session));
    sendRequest(m_bus, list, {}, this,
                        [this, generation = m_generation](uint response, const QVariantMap& results) {
                            if (generation != m_generation)
                                return;
                            // takeTriggers() also stores what it is given, so the keys already
                            // known are kept even when one hot key lacks keys and binding follows.
                            if (response == succeeded &&
                                takeTriggers(results.value(QStringLiteral("shortcuts"))))
                                return;
                            bindShortcuts();
                        });
}

void PortalGlobalHotkeys::bindShortcuts()
{
    QDBusMessage bind = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    bind << QVariant::fromValue(QDBusObjectPath(m_session)) << shortcutList() << QString();
    sendRequest(m_bus, bind, {}, this,
                        [this, generation = m_generation](uint response, const QVariantMap& results) {
                            if (generation == m_generation)
                                shortcutsBound(response, results);
                        });
}

void PortalGlobalHotkeys::shortcutsBound(uint response, const QVariantMap& results)
{
    if (response != succeeded) {
        qWarning("Quillory: the desktop did not bind the capture keys (response %u)", response);
        return;
    }
    // The result is not needed: a hot key still without keys is not asked for again here, but a
    // later ShortcutsChanged may bring them.
    takeTriggers(results.value(QStringLiteral("shortcuts")));
}

// True when every hot key has keys now.
bool PortalGlobalHotkeys::takeTriggers(const QVariant& shortcuts)
{
    const QList<PortalShortcut> reported = shortcutsIn(shortcuts);
    for (const PortalShortcut& shortcut : reported) {
        // Names that are not grabbed are skipped. A listed shortcut without a description is
        // stored as empty, which counts as having no keys, while a name the report leaves out
        // keeps its earlier entry.
        if (hotkeyNamed(shortcut.id))
            m_triggers.insert(shortcut.id,
                              shortcut.properties.value(QStringLiteral("trigger_description")).toString());
    }
    if (m_changed)
        m_changed();
    return std::all_of(m_hotkeys.begin(), m_hotkeys.end(),
                       [this](const Hotkey& hotkey) { return !m_triggers.value(hotkey.name).isEmpty(); });
}

void PortalGlobalHotkeys::activated(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // The empty session is ruled out separately, since an unreadable path in the message also
    // becomes an empty string and would otherwise match it.
    if (arguments.size() < 2 || m_session.isEmpty() || pathIn(arguments[0]) != m_session)
        return;
    const Hotkey* hotkey = hotkeyNamed(arguments[1].toString());
    // The press is delivered on a later turn of the event loop, so the handler may grab or release
    // keys freely. The id is copied because the pointer leads into m_hotkeys, which may have
    // changed by then.
    if (hotkey && m_pressed)
        QMetaObject::invokeMethod(
            this, [this, id = hotkey->id] { m_pressed(id); }, Qt::QueuedConnection);
}

void PortalGlobalHotkeys::shortcutsChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || m_session.isEmpty() || pathIn(arguments[0]) != m_session)
        return;
    takeTriggers(arguments[1]);
}

void PortalGlobalHotkeys::closeSession()
{
    if (!m_session.isEmpty()) {
        // Close is sent without waiting for an answer, so releasing the keys and destroying the
        // backend do not hang on a slow portal.
        m_bus.call(QDBusMessage::createMethodCall(portalService, m_session,
                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")),
                   QDBus::NoBlock);
    }
    // Needed even when no session is open: raising the generation also disowns a CreateSession
    // call that is still waiting for its answer.
    forgetSession();
}

void PortalGlobalHotkeys::forgetSession()
{
    ++m_generation;
    m_session.clear();
    const bool hadTriggers = !m_triggers.isEmpty();
    m_triggers.clear();
    // Called after the clearing, so that a handler asking trigger() already gets empty strings,
    // and only if there were entries to lose.
    if (hadTriggers && m_changed)
        m_changed();
}

// The session died with the service: nothing is left to close.
void PortalGlobalHotkeys::portalVanished()
{
    forgetSession();
}

void PortalGlobalHotkeys::portalAppeared()
{
    // Also covers a portal that starts only after the keys were grabbed; without hot keys the
    // scheduled turn does nothing.
    if (m_session.isEmpty())
        scheduleSession();
}

QVariant PortalGlobalHotkeys::shortcutList() const
{
    QList<PortalShortcut> shortcuts;
    for (const Hotkey& hotkey : m_hotkeys) {
        shortcuts.append({hotkey.name,
                          {{QStringLiteral("description"), hotkey.description},
                           {QStringLiteral("preferred_trigger"), preferredTrigger(hotkey.keys)}}});
    }
    return QVariant::fromValue(shortcuts);
}

// The keys in the XDG shortcut notation: "CTRL+ALT+at".
QString PortalGlobalHotkeys::preferredTrigger(QKeyCombination keys) const
{
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    const bool digit = keys.key() >= Qt::Key_0 && keys.key() <= Qt::Key_9;
    // For Ctrl+Shift+2, a keysym name "at" gives "CTRL+at", the name standing for the Shift as
    // well. If the keyboard has no name for it, Shift is written out and the result is
    // "CTRL+SHIFT+2".
    const QString shifted =
        digit && (modifiers & Qt::ShiftModifier) ? m_shiftedKeyName(keys.key()) : QString();
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if ((modifiers & Qt::ShiftModifier) && shifted.isEmpty())
        parts << QStringLiteral("SHIFT");
    parts << (shifted.isEmpty() ? QKeySequence(keys.key()).toString(QKeySequence::PortableText) : shifted);
    return parts.join(QLatin1Char('+'));
}

const GlobalHotkeys::Hotkey* PortalGlobalHotkeys::hotkeyNamed(const QString& name) const
{
    const auto hotkey = std::find_if(m_hotkeys.begin(), m_hotkeys.end(),
                                     [&name](const Hotkey& held) { return held.name == name; });
    // The pointer leads into m_hotkeys and holds only until the next grab() or ungrabAll().
    return hotkey == m_hotkeys.end() ? nullptr : &*hotkey;
}
