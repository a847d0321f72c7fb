/*
 * Triggers the actions made by MenuActions directly, without a menu, and checks what they leave
 * behind: the sheet flags in AppState, the activation policy, the windows on screen, the clipboard
 * and the links handed to a fake desktop. The main window's commands run from one table, once with
 * no function installed to open the window and once with one that records the flags at the moment
 * it is called. That state belongs to the whole process, so SetUp puts the flags, the opener and
 * the policy back before each test, and the table loops call it again for each row.
 */
#include "Tarnel/App/MenuActions.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "Support/ApplicationSettings.h"
#include "Support/FakeDesktopServices.h"
#include "Support/RecordingPreview.h"
#include "Support/ShownWindows.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/QuickPreview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using MakeAction = std::function<QAction*(QObject*)>;

// The factory gets a null parent, so the unique_ptr is the only owner of the action; a parent
// would delete it a second time.
std::unique_ptr<QAction> make(const MakeAction& factory)
{
    return std::unique_ptr<QAction>(factory(nullptr));
}

// What the main window's commands leave behind.
struct Outcome
{
    bool showImport;
    bool showOnboarding;
    // EXPECT_EQ needs this comparison, both between two outcomes and between an optional outcome
    // and a plain one.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome outcome()
{
    return {AppState::shared().showImport(), AppState::shared().showOnboarding()};
}

struct MainWindowCommand
{
    const char* title;
    MakeAction factory;
    Outcome expected;
};

const MainWindowCommand mainWindowCommands[] = {
    {"Add Image…", &MenuActions::addImage, {.showImport = true, .showOnboarding = false}},
    {"Welcome to Quillory", &MenuActions::welcome, {.showImport = false, .showOnboarding = true}},
    {"Open Quillory", &MenuActions::openQuillory, {.showImport = false, .showOnboarding = false}},
};

class MenuActionsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }

    // As before the main window was ever shown, with the application in the background.
    void SetUp() override
    {
        AppState::shared().setOpenMainWindow({});
        AppState::shared().setShowImport(false);
        AppState::shared().setShowOnboarding(false);
        // Starting from Accessory makes the switch to Regular visible, and lets the support test
        // show that its command does not switch.
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);
    }
};

} // namespace

TEST_F(MenuActionsTest, MainWindowCommandsBeforeTheWindowWasShownOnlyMakeTheApplicationRegular)
{
    for (const MainWindowCommand& command : mainWindowCommands) {
        SCOPED_TRACE(command.title);
        // gtest calls SetUp once per test, not per row. Without this call the import flag set by
        // the first row would still be true when the second row expects {false, true}.
        SetUp();
        const auto action = make(command.factory);

        action->trigger();

        EXPECT_EQ(action->text(), command.title);
        EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
        EXPECT_EQ(outcome(), command.expected);
        // The flags are only requests: with no opener installed they are set, but no window or
        // sheet appears.
        EXPECT_TRUE(shownWindows<QWidget>().empty());
    }
}

TEST_F(MenuActionsTest, MainWindowCommandsOpenTheWindowBeforeAskingForTheirSheet)
{
    for (const MainWindowCommand& command : mainWindowCommands) {
        SCOPED_TRACE(command.title);
        SetUp();
        // Stays empty if the opener is never called, and an empty optional equals no outcome, so
        // the check below also proves that the call took place.
        std::optional<Outcome> whenOpened;
        AppState::shared().setOpenMainWindow([&] { whenOpened = outcome(); });
        const auto action = make(command.factory);

        action->trigger();

        // Both flags were still false when the opener ran, so the sheet is asked for only after
        // the window was told to open.
        EXPECT_EQ(whenOpened, (Outcome{.showImport = false, .showOnboarding = false}));
        EXPECT_EQ(outcome(), command.expected);
    }
}

TEST_F(MenuActionsTest, ContactSupportOpensTheMailLinkAndLeavesThePolicyAlone)
{
    FakeDesktopServices desktop;
    const auto action = make(&MenuActions::contactSupport);

    action->trigger();

    // Comparing the whole list also fails when the link is opened twice.
    EXPECT_EQ(desktop.opened, QList<QUrl>{AppInfo::contactURL(QString())});
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Accessory);
    EXPECT_TRUE(shownWindows<QWidget>().empty());
}

TEST_F(MenuActionsTest, ContactSupportWithoutAMailProgramSaysWhereToWriteAndCopiesTheAddress)
{
    FakeDesktopServices desktop;
    desktop.opens = false;
    CallLog log;
    RecordingPreview preview(log);
    QuickPreview::setShared(&preview);
    // Declared after the preview, so it runs before the preview is destroyed and the shared
    // pointer never outlives its object, even when a test returns early from a failed assertion.
    const auto uninstall = qScopeGuard([] { QuickPreview::setShared(nullptr); });
    // Emptied first, so that the address found below can only come from this action.
    QGuiApplication::clipboard()->clear();
    const auto action = make(&MenuActions::contactSupport);

    action->trigger();

    EXPECT_EQ(log, QStringList{QStringLiteral("message Couldn't open a mail program. Write to %1.")
                                   .arg(AppInfo::supportEmail())});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppInfo::supportEmail());
}

TEST_F(MenuActionsTest, AboutShowsOneBoxWithTheIconVersionLabelAndRoomForItsTitle)
{
    const auto action = make(&MenuActions::about);

    action->trigger();
    // The second trigger must not add a second box: the counts below stay at 1.
    action->trigger();

    // Counting the windows of every kind first shows that the message box is the only thing on
    // screen.
    ASSERT_EQ(shownWindows<QWidget>().size(), 1u);
    const std::vector<QMessageBox*> boxes = shownWindows<QMessageBox>();
    ASSERT_EQ(boxes.size(), 1u);
    QMessageBox* box = boxes.front();
    EXPECT_EQ(box->windowTitle(), "About Quillory");
    EXPECT_EQ(box->text(), AppInfo::versionLabel());
    EXPECT_TRUE(box->informativeText().contains(AppInfo::copyright()));
    EXPECT_FALSE(box->iconPixmap().isNull());
    EXPECT_GE(box->width(), 380);
    box->close();
}

// Without a browser the link says so and puts the address on the clipboard.
TEST_F(MenuActionsTest, TheAboutBoxsLinkOpensTheWebSiteThroughTheDesktop)
{
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        FakeDesktopServices desktop;
        desktop.opens = opens;
        CallLog log;
        RecordingPreview preview(log);
        QuickPreview::setShared(&preview);
        const auto uninstall = qScopeGuard([] { QuickPreview::setShared(nullptr); });
        QGuiApplication::clipboard()->clear();
        const auto action = make(&MenuActions::about);
        action->trigger();
        QMessageBox* box = shownWindows<QMessageBox>().front();
        // QMessageBox has no accessor for this label, so it is found by the object name Qt gives
        // it. Emitting its linkActivated signal then takes the place of a click on the link.
        auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(informative, nullptr);

        Q_EMIT informative->linkActivated(AppInfo::websiteURL().toString());

        const QString address = AppInfo::websiteURL().toString();
        EXPECT_EQ(desktop.opened, QList<QUrl>{AppInfo::websiteURL()});
        EXPECT_EQ(log, opens ? QStringList()
                             : QStringList{QStringLiteral("message Couldn't open a web browser. The "
                                                          "address is on the clipboard: ") +
                                           address});
        // The clipboard was emptied at the start of the round, so empty text here means that a
        // link that opened left it alone.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), opens ? QString() : address);
        // Leaves no box on screen for the next round, nor for the tests that count the shown
        // windows.
        box->close();
    }
}

TEST_F(MenuActionsTest, SettingsShowsTheSettingsWindow)
{
    const auto action = make(&MenuActions::settings);

    action->trigger();

    const std::vector<QWidget*> shown = shownWindows<QWidget>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front()->isVisible());
    shown.front()->close();
}

TEST_F(MenuActionsTest, BothQuitItemsEndTheEventLoop)
{
    for (const bool withShortcut : {true, false}) {
        SCOPED_TRACE(withShortcut);
        const std::unique_ptr<QAction> action(MenuActions::quit(nullptr, withShortcut));
        // A quit before exec() has no loop to end, so the trigger waits in a zero timer that fires
        // once the loop runs.
        QTimer::singleShot(0, action.get(), &QAction::trigger);
        QTimer stuck;
        // If the item does not end the loop, this does so after five seconds with code 1, and the
        // test fails instead of hanging.
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(5000);

        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
}
