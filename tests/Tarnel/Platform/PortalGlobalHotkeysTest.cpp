#include "Tarnel/Platform/PortalGlobalHotkeys.h"

#include "Support/CapturedMessages.h"
#include "Support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One element of the shortcut lists the portal exchanges: on the bus, a structure of a string and
// a map of variants. Qt D-Bus can only carry it through the two stream operators below and a
// registration at run time.
struct ShortcutEntry
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ShortcutEntry& entry)
{
    // The fields must be written in the order operator>> reads them, within one structure, or the
    // signature on the bus would no longer match the portal's.
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specializes a template in the global namespace, so the unnamed namespace is closed
// before it and opened again after it.
Q_DECLARE_METATYPE(ShortcutEntry)

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

using Entries = QList<ShortcutEntry>;

// A compound value taken from a message is still a packed QDBusArgument; the cast unpacks it
// element by element with operator>>.
Entries entriesIn(const QVariant& value)
{
    return qdbus_cast<Entries>(value.value<QDBusArgument>());
}

// The options a portal method takes last.
QVariantMap optionsOf(const QDBusMessage& call)
{
    const QList<QVariant> arguments = call.arguments();
    return arguments.isEmpty() ? QVariantMap()
                               : qdbus_cast<QVariantMap>(arguments.last().value<QDBusArgument>());
}

// An unknown id and an entry without the property both give an empty string, so a caller that must
// tell them apart has to check the list's size as well.
QString triggerOf(const Entries& entries, const QString& id, const QString& property)
{
    for (const ShortcutEntry& entry : entries) {
        if (entry.id == id)
            return entry.properties.value(property).toString();
    }
    return QString();
}

// The desktop's GlobalShortcuts portal on a bus of the test's own, answering on the test's thread
// (a blocking call must come from another). Unless told otherwise it makes every
// session, lists no shortcuts for a new session, and binds each shortcut to its preferred trigger
// written as the desktop writes keys ("CTRL+at" as "Ctrl+@").
class FakeShortcutsPortal final : public QDBusVirtualObject
{
public:
    // The types are registered before any message carries them. SubPath lets this one object also
    // receive calls to the session paths below the portal's, such as Close. The service name is
    // taken last, so whoever sees it appear finds the object already there.
    explicit FakeShortcutsPortal(PrivateBus& bus) : m_bus(bus.connect(QStringLiteral("portal")))
    {
        qDBusRegisterMetaType<ShortcutEntry>();
        qDBusRegisterMetaType<Entries>();
        m_bus.registerVirtualObject(portalPath, this, QDBusConnection::SubPath);
        appear();
    }
    ~FakeShortcutsPortal() override { m_bus.unregisterObject(portalPath, QDBusConnection::UnregisterTree); }

    // Whether the portal has the GlobalShortcuts interface (GNOME's and sway's have not).
    std::atomic<bool> offered = true;
    // The response to CreateSession.
    std::atomic<uint> sessionResponse = 0;
    // Whether ListShortcuts names the shortcuts given to CreateSession, bound (as KDE's does).
    std::atomic<bool> listsCreatedShortcuts = false;

    void appear() { m_bus.registerService(portalService); }
    // Only the name goes; the object, the recorded calls and the last session remain. Counts
    // therefore run on across a restart: the first session after appear() is the second
    // CreateSession.
    void vanish() { m_bus.unregisterService(portalService); }

    // The calls received, by member name, in order.
    std::vector<QDBusMessage> calls(const QString& member) const
    {
        const QMutexLocker locked(&m_mutex);
        std::vector<QDBusMessage> found;
        for (const QDBusMessage& call : m_calls) {
            if (call.member() == member)
                found.push_back(call);
        }
        // Copies are returned, so a test can keep them while further calls are recorded.
        return found;
    }
    QString lastSession() const
    {
        const QMutexLocker locked(&m_mutex);
        return m_session;
    }

    void emitActivated(const QString& session, const QString& id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << quint64(1234) << QVariantMap();
        m_bus.send(signal);
    }
    void emitShortcutsChanged(const QString& session, const Entries& entries)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(entries);
        m_bus.send(signal);
    }

    // Plays the portal's request protocol: the method returns at once with a request path, and the
    // outcome follows as a Response signal on that path. The path comes from the caller's bus name
    // and its handle_token, so for ":1.5" and "t" it ends in "/request/1_5/t". Property reads and
    // Close have no such second step and return early.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        {
            // The call is recorded before it is told apart, so Get and Close can be counted too.
            // The lock has its own scope because the branches below take the same mutex again, and
            // a QMutex that is not recursive would deadlock.
            const QMutexLocker locked(&m_mutex);
            m_calls.push_back(message);
        }
        const QString member = message.member();
        // The property asked for is not looked at; each Get is treated as the question for the
        // interface's version.
        if (member == QLatin1String("Get"))
            return answerVersion(message, connection);
        if (member == QLatin1String("Close")) {
            connection.send(message.createReply());
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        const QVariantMap options = optionsOf(message);
        // Drops the leading colon and turns dots into underscores, since neither may stand in an
        // object path: ":1.42" becomes "1_42".
        const QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request =
            portalPath + QStringLiteral("/request/%1/%2")
                             .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // The reply goes out before the signal. Messages of one connection keep their order, so
        // the caller knows the request path when the Response arrives.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        uint response = 0;
        QVariantMap results;
        if (member == QLatin1String("CreateSession")) {
            // The session path is stored and returned even with a refusing response, so a client
            // has to go by the response code and not by the presence of a handle.
            response = sessionResponse;
            const QString session =
                portalPath +
                QStringLiteral("/session/%1/%2")
                    .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
            const QMutexLocker locked(&m_mutex);
            m_session = session;
            m_created = entriesIn(options.value(QStringLiteral("shortcuts")));
            results.insert(QStringLiteral("session_handle"), QVariant::fromValue(QDBusObjectPath(session)));
        } else if (member == QLatin1String("ListShortcuts")) {
            const QMutexLocker locked(&m_mutex);
            // By default the list is empty, which makes the client bind its shortcuts itself. With
            // listsCreatedShortcuts they come back as already bound, and no BindShortcuts should
            // follow.
            results.insert(QStringLiteral("shortcuts"),
                           QVariant::fromValue(listsCreatedShortcuts ? bound(m_created) : Entries()));
        } else if (member == QLatin1String("BindShortcuts")) {
            // The shortcuts are the second argument, after the session's path.
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound(entriesIn(arguments[1]))));
        }
        QDBusMessage done = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        done << response << results;
        connection.send(done);
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

private:
    bool answerVersion(const QDBusMessage& message, const QDBusConnection& connection) const
    {
        // The version travels as a variant inside the reply, as org.freedesktop.DBus.Properties
        // requires. When the interface is not offered the caller gets an error, not silence, so it
        // need not wait for a timeout.
        if (offered)
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
        else
            connection.send(
                message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("No such interface")));
        return true;
    }
    static Entries bound(const Entries& wanted)
    {
        Entries result;
        for (const ShortcutEntry& entry : wanted) {
            // Turns portal notation into the desktop's: "CTRL+ALT+at" becomes "Ctrl+Alt+@" and
            // "CTRL+exclam" becomes "Ctrl+!". Matching is case-sensitive, and none of "Ctrl",
            // "Shift" and "Alt" contains "at", so the last replacement touches the key name alone.
            QString trigger = entry.properties.value(QStringLiteral("preferred_trigger")).toString();
            trigger.replace(QStringLiteral("CTRL"), QStringLiteral("Ctrl"))
                .replace(QStringLiteral("SHIFT"), QStringLiteral("Shift"))
                .replace(QStringLiteral("ALT"), QStringLiteral("Alt"))
                .replace(QStringLiteral("exclam"), QStringLiteral("!"))
                .replace(QStringLiteral("at"), QStringLiteral("@"));
            // preferred_trigger is left out of the answer, so a client can learn the bound key
            // only from trigger_description.
            result.append(
                {entry.id,
                 {{QStringLiteral("description"), entry.properties.value(QStringLiteral("description"))},
                  {QStringLiteral("trigger_description"), trigger}}});
        }
        return result;
    }

    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    std::vector<QDBusMessage> m_calls;
    // The path of the latest session asked for; a restarted portal's new session replaces it.
    QString m_session;
    Entries m_created;
};

// The number is what the press handler and trigger() use, while the text id is what the portal
// sees. All three keys hold Shift, so the digits have to be sent as the symbols they produce.
const GlobalHotkeys::Hotkey captureKeys[] = {
    {1, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2), "capture-area", "Capture Area"},
    {2, QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_2),
     "capture-window", "Capture Window"},
    {3, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1), "capture-fullScreen",
     "Capture Full Screen"},
};

class PortalGlobalHotkeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before any key is grabbed, so no press or change is missed.
        m_keys.installEventHandler([this](quint32 id) { pressed.push_back(id); }, [this] { ++changes; });
    }

    void grabCaptureKeys()
    {
        // The value says only that the key was taken on: the portal has not answered yet, and the
        // test with a refused session gets the same value. Tests therefore wait for a trigger
        // afterwards.
        for (const GlobalHotkeys::Hotkey& hotkey : captureKeys)
            ASSERT_EQ(m_keys.grab(hotkey), GlobalHotkeys::grabbed);
    }
    bool waitForTrigger(quint32 id, const QString& expected)
    {
        return QTest::qWaitFor([&] { return m_keys.trigger(id) == expected; }, 5000);
    }
    bool waitForCalls(const QString& member, std::size_t count)
    {
        return QTest::qWaitFor([&] { return portal.calls(member).size() >= count; }, 5000);
    }

    // Declaration order matters. The bus comes first because the others connect to it, and the
    // hotkeys come last so that they are destroyed first, while the vectors and counters their
    // handlers write to still exist.
    PrivateBus bus;
    FakeShortcutsPortal portal{bus};
    std::vector<quint32> pressed;
    int changes = 0;
    // Names the symbol that Shift and a digit give, in place of the real keyboard layout, so
    // results do not depend on the machine: 1 gives "exclam" and any other digit "at".
    PortalGlobalHotkeys m_keys{bus.connect(QStringLiteral("application")), [](Qt::Key digit) {
                                   return digit == Qt::Key_1 ? QStringLiteral("exclam")
                                                             : QStringLiteral("at");
                               }};
};

} // namespace

TEST_F(PortalGlobalHotkeysTest, OneSessionCarriesTheShortcutsWithTheirKeysAndTheBoundKeysAreTheTriggers)
{
    grabCaptureKeys();

    // All three keys are bound by one answer, so once this trigger is there the others can be read
    // without waiting.
    ASSERT_TRUE(waitForTrigger(2, "Ctrl+Alt+@"));
    ASSERT_EQ(portal.calls("CreateSession").size(), 1u);
    const Entries created =
        entriesIn(optionsOf(portal.calls("CreateSession")[0]).value(QStringLiteral("shortcuts")));
    const Entries bound = entriesIn(portal.calls("BindShortcuts").at(0).arguments()[1]);
    // Both calls must carry the same shortcuts, since a portal may take them from either.
    // Ctrl+Shift+2 is expected as "CTRL+at": the symbol already implies Shift, so SHIFT is not
    // named.
    for (const Entries& given : {created, bound}) {
        ASSERT_EQ(given.size(), 3);
        EXPECT_EQ(triggerOf(given, "capture-area", "preferred_trigger"), "CTRL+at");
        EXPECT_EQ(triggerOf(given, "capture-window", "preferred_trigger"), "CTRL+ALT+at");
        EXPECT_EQ(triggerOf(given, "capture-fullScreen", "preferred_trigger"), "CTRL+exclam");
        EXPECT_EQ(triggerOf(given, "capture-window", "description"), "Capture Window");
    }
    EXPECT_EQ(m_keys.trigger(1), "Ctrl+@");
    EXPECT_EQ(m_keys.trigger(3), "Ctrl+!");
    EXPECT_GE(changes, 1);
}

TEST_F(PortalGlobalHotkeysTest, ShortcutsTheNewSessionListsAreNotBoundAgain)
{
    portal.listsCreatedShortcuts = true;

    grabCaptureKeys();

    ASSERT_TRUE(waitForTrigger(3, "Ctrl+!"));
    EXPECT_EQ(m_keys.trigger(1), "Ctrl+@");
    EXPECT_TRUE(portal.calls("BindShortcuts").empty());
}

TEST_F(PortalGlobalHotkeysTest, ActivatedShortcutOfOurSessionPressesItsIdOnce)
{
    grabCaptureKeys();
    ASSERT_TRUE(waitForTrigger(1, "Ctrl+@"));
    const QString session = portal.lastSession();

    // The two signals to be ignored, one of a foreign session and one with an unknown id, are each
    // sent before a valid one. Signals arrive in order, so both have been handled once presses 2
    // and 3 are in.
    portal.emitActivated(QStringLiteral("/org/freedesktop/portal/desktop/session/1_99/other"),
                         "capture-area");
    portal.emitActivated(session, "capture-window");
    portal.emitActivated(session, "unknown");
    portal.emitActivated(session, "capture-fullScreen");

    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.size() >= 2; }, 5000));
    // Leaves time for a repeated press to show up before the exact list is compared.
    QTest::qWait(50);
    EXPECT_EQ(pressed, (std::vector<quint32>{2, 3}));
}

TEST_F(PortalGlobalHotkeysTest, KeysTheUserChoseOnTheDesktopBecomeTheTriggers)
{
    grabCaptureKeys();
    ASSERT_TRUE(waitForTrigger(1, "Ctrl+@"));
    const int changesBefore = changes;

    // The list names two of the three shortcuts. The one with an empty description loses its key,
    // while capture-window, which is not mentioned, keeps "Ctrl+Alt+@".
    portal.emitShortcutsChanged(portal.lastSession(),
                                {{"capture-area", {{QStringLiteral("trigger_description"), "Meta+Shift+S"}}},
                                 {"capture-fullScreen", {{QStringLiteral("trigger_description"), ""}}}});

    ASSERT_TRUE(waitForTrigger(1, "Meta+Shift+S"));
    EXPECT_EQ(m_keys.trigger(3), "");
    EXPECT_EQ(m_keys.trigger(2), "Ctrl+Alt+@");
    EXPECT_GT(changes, changesBefore);
}

TEST_F(PortalGlobalHotkeysTest, PortalThatRestartsGetsANewSession)
{
    grabCaptureKeys();
    ASSERT_TRUE(waitForTrigger(1, "Ctrl+@"));

    portal.vanish();
    // Losing the service name must clear the triggers, since no key is bound without a portal.
    ASSERT_TRUE(waitForTrigger(1, ""));
    EXPECT_EQ(m_keys.trigger(2), "");
    portal.appear();

    ASSERT_TRUE(waitForCalls("CreateSession", 2));
    ASSERT_TRUE(waitForTrigger(1, "Ctrl+@"));
    const QString session = portal.lastSession();
    // Uses the second session's path, so the press shows that the client listens to the new
    // session.
    portal.emitActivated(session, "capture-area");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pressed.empty(); }, 5000));
    EXPECT_EQ(pressed, std::vector<quint32>{1});
}

TEST_F(PortalGlobalHotkeysTest, RefusedSessionIsLoggedOnceAndBindsNoKeys)
{
    // Both the response and the message capture must be in place before the grab, which sets off
    // the request.
    portal.sessionResponse = 2;
    const CapturedMessages messages;

    grabCaptureKeys();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.lines().isEmpty(); }, 5000));
    // Gives a second log line or a stray BindShortcuts call the time to appear before their
    // absence is checked.
    QTest::qWait(50);
    EXPECT_EQ(messages.lines(),
              QStringList{"Quillory: the desktop refused a session for the capture keys (response 2)"});
    EXPECT_TRUE(portal.calls("BindShortcuts").empty());
    EXPECT_EQ(m_keys.trigger(1), "");
}

TEST_F(PortalGlobalHotkeysTest, ReleasingTheKeysClosesTheSession)
{
    grabCaptureKeys();
    ASSERT_TRUE(waitForTrigger(1, "Ctrl+@"));
    const QString session = portal.lastSession();

    m_keys.ungrabAll();

    ASSERT_TRUE(waitForCalls("Close", 1));
    // Close takes no session argument; the path it is called on tells which session ends.
    EXPECT_EQ(portal.calls("Close")[0].path(), session);
    EXPECT_EQ(m_keys.trigger(1), "");
}

TEST_F(PortalGlobalHotkeysTest, OfferedOnlyWhereThePortalHasTheInterface)
{
    const QDBusConnection application = bus.connect(QStringLiteral("asking"));
    // The question blocks; the portal answers on this thread meanwhile.
    const auto offered = [&] {
        std::future<bool> answer =
            std::async(std::launch::async, [&] { return PortalGlobalHotkeys::isOffered(application); });
        // Polls without blocking, so this thread's event loop can answer the question. Calling
        // get() straight away would block the very thread the answer has to come from.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
        return answer.get();
    };

    EXPECT_TRUE(offered());
    portal.offered = false;
    EXPECT_FALSE(offered());
    // Covers the other way to be without the portal: the service name is missing altogether,
    // rather than only the interface.
    portal.vanish();
    EXPECT_FALSE(offered());
}
