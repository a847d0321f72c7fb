/*
 * Checks how the screen permission follows the system's answer, how it polls while the permission
 * is missing, and how a relaunch hands over to a new process. The fixture supplies fakes for the
 * system's access, the launcher and the key grabs; a test changes a fake's state and then triggers
 * a re-check by activation, timer, callback or request. Settings, the environment variable and the
 * application object are shared by the process, so the first two are reset around the tests.
 * Relaunching needs a running event loop, which one helper provides.
 */
#include "Tarnel/App/ScreenPermission.h"

#include "Support/ApplicationSettings.h"
#include "Support/CapturedMessages.h"
#include "Support/FakeAppLauncher.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Support/FakeScreenCaptureAccess.h"
#include "Tarnel/App/SingleInstance.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QApplication>
#include <QLocalSocket>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Tests set this before they build a permission. It belongs to the whole process, so the fixture
// unsets it before and after each test.
constexpr char simulationVariable[] = "QUILLORY_SIMULATE_NO_SCREEN_PERMISSION";

// Finds the timer by its object name among the permission's children, and gives null when there is
// none. The tests take null to mean that polling has stopped, and check it without running the
// event loop, so a timer that is merely stopped or waiting for deleteLater() would fail them.
QTimer* pollTimer(const ScreenPermission& permission)
{
    return permission.findChild<QTimer*>(QStringLiteral("permissionTimer"));
}

// Emits the application's own signal, so no window needs the focus. The state that qApp itself
// reports does not change; only listeners of the signal notice.
void becomeActive(Qt::ApplicationState state = Qt::ApplicationActive)
{
    Q_EMIT qApp->applicationStateChanged(state);
}

// Whether a running instance on the socket answers a later launch's request for the main window.
bool answersALaterLaunch(SingleInstance& instance, const QString& socketPath)
{
    QSignalSpy asked(&instance, &SingleInstance::showMainWindowRequested);
    QLocalSocket launch;
    launch.connectToServer(socketPath);
    if (!launch.waitForConnected(1000))
        return false;
    launch.write("show-main-window\n");
    // Instance and launch share this thread, so the instance can accept and read only while wait()
    // runs the event loop.
    return asked.wait(5000);
}

// Runs the action in the application's event loop, then leaves the loop; whether the action asked
// the application to quit.
bool quitsTheApplication(const std::function<void()>& action)
{
    class QuitWatcher : public QObject
    {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Remembers the event but lets it through, so that quitting goes on as usual.
            quitSeen = quitSeen || event->type() == QEvent::Quit;
            return false;
        }
        bool quitSeen = false;
    } watcher;
    qApp->installEventFilter(&watcher);
    // The action runs inside exec() because quit() has no effect before the loop has started. The
    // exit() after it ends the loop also when the action did not quit; otherwise a failed relaunch
    // would hang the test.
    QTimer::singleShot(0, qApp, [&] {
        action();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    qApp->removeEventFilter(&watcher);
    return watcher.quitSeen;
}

// Holds what a permission refers to. The tests keep their permissions in local variables, which
// are destroyed before these members.
class ScreenPermissionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override
    {
        QSettings().clear();
        qunsetenv(simulationVariable);
    }
    void TearDown() override { qunsetenv(simulationVariable); }

    std::unique_ptr<ScreenPermission> makePermission()
    {
        return std::make_unique<ScreenPermission>(access, launcher, hotkeys);
    }

    // The permission of an instance that listens on its socket and has grabbed three keys, each of
    // which notes its presses in `pressed`.
    std::unique_ptr<ScreenPermission> makeRunningInstance()
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns one.
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::Claimed);
        // All three share one key combination, so only the id tells which of them was pressed.
        for (quint32 id = 1; id <= 3; ++id)
            hotkeys.registerHotkey(
                {id, QKeyCombination(Qt::ControlModifier, Qt::Key_1), QString(), QString()},
                [this, id] { pressed.push_back(id); });
        auto permission = makePermission();
        permission->setSingleInstance(&instance);
        return permission;
    }

    // The order of these members matters: the path is built from the folder, the instance from the
    // path, and the hot key manager from the fake keys.
    const QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("quillory.socket"));
    SingleInstance instance{socketPath};
    FakeScreenCaptureAccess access;
    FakeAppLauncher launcher;
    // Owned by the manager below through its unique_ptr; this pointer only lets tests look into
    // the fake and press keys.
    FakeGlobalHotkeys* keys = new FakeGlobalHotkeys;
    HotkeyManager hotkeys{std::unique_ptr<GlobalHotkeys>(keys)};
    std::vector<quint32> pressed;
};

} // namespace

TEST_F(ScreenPermissionTest, OnlyTheValueOneOfTheVariableReportsThePermissionMissing)
{
    struct Row
    {
        const char* value;
        bool granted;
    };
    // Only the exact text "1" counts: "1 " with a trailing blank leaves the permission granted, as
    // "true" and "0" do.
    const Row rows[] = {{nullptr, true}, {"1", false}, {"true", true}, {"0", true}, {"1 ", true}, {"", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "unset");
        if (row.value)
            qputenv(simulationVariable, row.value);
        else
            qunsetenv(simulationVariable);

        const auto permission = makePermission();

        EXPECT_EQ(permission->granted(), row.granted);
        QTimer* timer = pollTimer(*permission);
        // The timer exists exactly when the permission is missing.
        ASSERT_EQ(timer != nullptr, !row.granted);
        if (timer) {
            EXPECT_TRUE(timer->isActive());
            EXPECT_FALSE(timer->isSingleShot());
            // Milliseconds: as the timer repeats, a grant made elsewhere shows after about three
            // seconds even without an activation.
            EXPECT_EQ(timer->interval(), 3000);
        }
    }
}

// A desktop that asks (Wayland) has not granted anything before it was asked, though captures may
// go ahead; the first picture it gives grants the permission, noticed at the next re-check.
TEST_F(ScreenPermissionTest, UndecidedDesktopIsNotGrantedUntilItAnswers)
{
    access.undecided = true;
    const auto permission = makePermission();
    EXPECT_FALSE(permission->granted());
    ASSERT_NE(pollTimer(*permission), nullptr);

    access.undecided = false;
    access.granted = true;
    // Changing the fake's fields tells nobody; the activation makes the permission look again.
    becomeActive();

    EXPECT_TRUE(permission->granted());
}

TEST_F(ScreenPermissionTest, RequestIsStoredAndRememberedAfterARestart)
{
    qputenv(simulationVariable, "1");
    const auto permission = makePermission();
    ASSERT_FALSE(permission->requested());
    QSignalSpy requestedChanged(permission.get(), &ScreenPermission::requestedChanged);

    permission->request();
    // The second request changes nothing any more, so the signal count below stays at 1.
    permission->request();

    EXPECT_TRUE(permission->requested());
    EXPECT_EQ(requestedChanged.size(), 1);
    EXPECT_FALSE(permission->granted());
    EXPECT_NE(pollTimer(*permission), nullptr);
    // Makes the next reads come from what was stored, not from values still held in memory.
    rereadSettingsAsAfterRestart();
    EXPECT_EQ(QSettings().value(QStringLiteral("screenRecordingRequested")).toString(),
              QStringLiteral("true"));
    EXPECT_TRUE(makePermission()->requested());
}

TEST_F(ScreenPermissionTest, RequestWhenTheSystemAllowsCaptureAsksOnceAndStopsPolling)
{
    access.granted = false;
    const auto permission = makePermission();
    ASSERT_NE(pollTimer(*permission), nullptr);
    QSignalSpy grantedChanged(permission.get(), &ScreenPermission::grantedChanged);
    // The system allows capture now, but the permission has not looked since and still polls. The
    // request has to ask and take over the answer at once.
    access.granted = true;

    permission->request();

    EXPECT_EQ(access.requests, 1);
    EXPECT_TRUE(permission->granted());
    EXPECT_EQ(grantedChanged.size(), 1);
    EXPECT_EQ(pollTimer(*permission), nullptr);
}

// A desktop that keeps the refusal would refuse a plain request at once, so the user's request
// asks again, past the refusal.
TEST_F(ScreenPermissionTest, RefusedRequestAsksAgainAndKeepsPolling)
{
    access.granted = false;
    const auto permission = makePermission();

    permission->request();

    // The plain request is not used at all here; the one that goes past a refusal takes its place.
    EXPECT_EQ(access.requests, 0);
    EXPECT_EQ(access.askedAgain, 1);
    EXPECT_FALSE(permission->granted());
    EXPECT_NE(pollTimer(*permission), nullptr);
}

TEST_F(ScreenPermissionTest, AnAnswerOfTheDesktopShowsAtOnceWithoutWaitingForTheTimer)
{
    access.undecided = true;
    const auto permission = makePermission();
    access.undecided = false;

    // The permission installed this callback when it was built; the test calls it in the desktop's
    // place. No activation or timer is involved.
    access.onStatusChange();

    EXPECT_TRUE(permission->granted());
    EXPECT_EQ(pollTimer(*permission), nullptr);
}

TEST_F(ScreenPermissionTest, GrantIsNoticedOnTheNextActivationOrTimerFiringAndPollingStops)
{
    struct Row
    {
        const char* when;
        std::function<void(ScreenPermission&)> notice;
    };
    const Row rows[] = {{"activation",
                         [](ScreenPermission& permission) {
                             // Becoming inactive must not trigger a re-check: the grant is already
                             // there, yet the permission still reports it missing until the real
                             // activation.
                             becomeActive(Qt::ApplicationInactive);
                             ASSERT_FALSE(permission.granted());
                             becomeActive();
                         }},
                        {"timer", [](ScreenPermission& permission) {
                             // Restarts the permission's own timer with no delay instead of
                             // waiting three seconds. The pointer is not kept, as the timer is
                             // gone once the grant is noticed.
                             pollTimer(permission)->start(0);
                             ASSERT_TRUE(QTest::qWaitFor([&] { return permission.granted(); }, 2000));
                         }}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        access.granted = false;
        const auto permission = makePermission();
        // Granted only after the permission was built, so that it starts out missing and polling.
        access.granted = true;

        row.notice(*permission);

        EXPECT_TRUE(permission->granted());
        EXPECT_EQ(pollTimer(*permission), nullptr);
    }
}

TEST_F(ScreenPermissionTest, RevokedPermissionIsNoticedOnTheNextActivationAndPollingStartsAgain)
{
    const auto permission = makePermission();
    ASSERT_EQ(pollTimer(*permission), nullptr);
    access.granted = false;

    // No timer runs while the permission is granted, so the activation is what finds the loss.
    becomeActive();

    EXPECT_FALSE(permission->granted());
    ASSERT_NE(pollTimer(*permission), nullptr);
    EXPECT_TRUE(pollTimer(*permission)->isActive());
}

TEST_F(ScreenPermissionTest, RelaunchFreesTheSocketAndTheKeysStartsTheProgramAndQuits)
{
    const auto permission = makeRunningInstance();
    // Runs at the moment the launcher is asked to start the program. Socket and keys must be free
    // by then: a new process that still reached this instance would hand its request over instead
    // of taking its place.
    launcher.duringStart = [&] {
        QLocalSocket launch;
        launch.connectToServer(socketPath);
        EXPECT_FALSE(launch.waitForConnected(1000));
        EXPECT_TRUE(keys->grabs.empty());
    };

    EXPECT_TRUE(quitsTheApplication([&] { permission->relaunch(); }));

    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].program, QCoreApplication::applicationFilePath());
    // The first of arguments() is the program itself, which the launcher gets separately.
    EXPECT_EQ(launcher.launches[0].arguments, QCoreApplication::arguments().mid(1));
}

TEST_F(ScreenPermissionTest, FailedRelaunchKeepsRunningWithItsSocketAndKeysAndSaysSo)
{
    const auto permission = makeRunningInstance();
    launcher.succeeds = false;
    const CapturedMessages messages;

    EXPECT_FALSE(quitsTheApplication([&] { permission->relaunch(); }));

    EXPECT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(messages.lines(),
              QStringList{"Quillory: could not start a new instance, so this one keeps running"});
    // The socket and the keys were given up before the start was tried, so both have to be taken
    // back after it failed.
    EXPECT_TRUE(answersALaterLaunch(instance, socketPath));
    EXPECT_EQ(hotkeys.registered(), (std::vector<quint32>{1, 2, 3}));
    EXPECT_EQ(keys->grabs.size(), 3u);
    // A press still reaches the callback registered at the beginning, so the handlers outlast the
    // release and the new grab.
    keys->press(2);
    EXPECT_EQ(pressed, std::vector<quint32>{2});
}
