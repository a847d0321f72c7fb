/*
 * Drives the main window's import and onboarding sheets through the flags in the shared AppState,
 * and checks that each sheet and its flag stay in step however the sheet goes away. A test raises
 * a flag or shows a window, takes the sheet from MainWindowSheets, and watches it through a
 * QPointer until it is deleted. AppState, the settings and the library are shared by the whole
 * process, so the fixture resets the state and empties the library on both sides of each test.
 * Deletion and activation need the event loop, hence the waits.
 */
#include "Tarnel/App/MainWindowSheets.h"

#include "Support/ApplicationSettings.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Support/TestLibrary.h"
#include "Tarnel/App/AppDelegate.h"
#include "Tarnel/App/MainWindowView.h"
#include "Tarnel/App/MenuActions.h"
#include "Tarnel/App/OnboardingView.h"
#include "Tarnel/Library/ImportSheet.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/BoolSetting.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

QImage picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(200, 80, 20));
    return image;
}

// Finds the button by its visible text. If none matches, nothing is clicked and the caller's check
// of the flag fails.
void pressCancel(ImportSheet& sheet)
{
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    }
}

class MainWindowSheetsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }

    void SetUp() override
    {
        // The fixture's members, sheets included, already exist when this runs, so the reset also
        // reaches a live MainWindowSheets.
        QSettings().clear();
        emptyTestLibrary();
        resetState();
        window.resize(800, 600);
    }

    void TearDown() override
    {
        window.hide();
        resetState();
        emptyTestLibrary();
    }

    static void resetState()
    {
        AppState& state = AppState::shared();
        state.setShowImport(false);
        state.setShowOnboarding(false);
        state.setSection(LibrarySection::All);
        state.setSelectedID(std::nullopt);
        state.setOpenMainWindow({});
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);
    }

    QWidget window;
    // Owned by window through the parent link, so it needs no delete.
    QWidget* view = new QWidget(&window);
    MainWindowSheets* sheets = new MainWindowSheets(*view);
};

} // namespace

TEST_F(MainWindowSheetsTest, TheImportSheetFollowsItsFlagThroughEveryWayItGoes)
{
    AppState& state = AppState::shared();
    state.setShowImport(true);
    EXPECT_EQ(sheets->importSheet(), nullptr) << "raised while the window is hidden";

    // The flag is still up from before, so showing the window is enough to raise the sheet.
    window.show();
    // Turns null when the sheet is deleted, which is how the test sees it go.
    QPointer<ImportSheet> sheet = sheets->importSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet belongs to the top-level window, not to the view given to MainWindowSheets, so its
    // modality blocks that window.
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    pressCancel(*sheet);
    EXPECT_FALSE(state.showImport());
    QTRY_VERIFY(sheet.isNull());

    state.setShowImport(true);
    sheet = sheets->importSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return state.importImages({picture()}).isFinished(); }, 30'000));
    // No button is pressed this time: a finished import has to lower the flag and remove the sheet
    // by itself.
    QTRY_VERIFY(sheet.isNull());
    EXPECT_FALSE(state.showImport());

    // A sheet closed by an import must not keep the next one from appearing.
    state.setShowImport(true);
    ASSERT_NE(sheets->importSheet(), nullptr);
    EXPECT_TRUE(sheets->importSheet()->isVisible());
}

TEST_F(MainWindowSheetsTest, CtrlVWhileTheSheetIsActiveImportsTheClipboardAndClosesIt)
{
    HotkeyManager hotkeys{std::make_unique<FakeGlobalHotkeys>()};
    AppDelegate delegate([](CaptureMode) {}, hotkeys);
    delegate.applicationDidFinishLaunching();
    QGuiApplication::clipboard()->setImage(picture());
    window.show();
    AppState::shared().setShowImport(true);
    QPointer<ImportSheet> sheet = sheets->importSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->activateWindow();
    // Activation arrives through the event loop, and the key must find the sheet already active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }));

    // Sent to the native window rather than the widget, so the key passes through the
    // application's own delivery, shortcuts included.
    QTest::keyClick(sheet->windowHandle(), Qt::Key_V, Qt::ControlModifier);

    QTRY_VERIFY_WITH_TIMEOUT(sheet.isNull(), 30'000);
    // SetUp emptied the library, so this one record is the pasted picture.
    EXPECT_EQ(ScreenshotStore::shared().mainContext().fetchAll().size(), 1u);
}

TEST_F(MainWindowSheetsTest, OnboardingShowsOnAppearanceUntilFinishedAndStaysDoneAfterARestart)
{
    // MainWindowView brings its own MainWindowSheets, so this test uses a separate window and
    // leaves the fixture's hidden.
    QWidget mainWindow;
    auto* mainView = new MainWindowView(&mainWindow);
    const MainWindowSheets* mainSheets = mainView->findChild<MainWindowSheets*>();
    ASSERT_NE(mainSheets, nullptr);

    mainWindow.show();
    QPointer<OnboardingView> onboarding = mainSheets->onboarding();
    ASSERT_NE(onboarding, nullptr);
    EXPECT_TRUE(onboarding->isVisible());
    EXPECT_EQ(onboarding->windowModality(), Qt::WindowModal);

    onboarding->primaryButton().click();
    onboarding->primaryButton().click();
    // Skipping part way through, after two steps forward, must count as completed too.
    onboarding->skipButton().click();
    QTRY_VERIFY(onboarding.isNull());
    EXPECT_FALSE(AppState::shared().showOnboarding());
    // The setting is read back as a new start would find it. The default is false, so true can
    // only come from a stored value.
    rereadSettingsAsAfterRestart();
    EXPECT_TRUE(boolSetting(QStringLiteral("hasCompletedOnboarding"), false));

    // A second appearance must not raise onboarding again, now that it is recorded as done.
    mainWindow.hide();
    mainWindow.show();
    EXPECT_EQ(mainSheets->onboarding(), nullptr);

    // "Welcome to Quillory" shows it again, from its first page.
    AppState::shared().setShowOnboarding(true);
    ASSERT_NE(mainSheets->onboarding(), nullptr);
    EXPECT_EQ(mainSheets->onboarding()->page(), 0);
    // Five clicks lead from page 0 to page 5, the last one; the click after the loop finishes.
    for (int page = 1; page <= 5; ++page)
        mainSheets->onboarding()->primaryButton().click();
    // The pointer became null with the first onboarding, so it has to be set to the new one.
    onboarding = mainSheets->onboarding();
    onboarding->primaryButton().click();
    QTRY_VERIFY(onboarding.isNull());
    EXPECT_FALSE(AppState::shared().showOnboarding());
}

// Quitting while onboarding shows, from the tray's item or with Ctrl+Q on onboarding, skips it and
// ends the application.
TEST_F(MainWindowSheetsTest, QuittingWhileOnboardingShowsSkipsItAndEnds)
{
    for (const bool withKey : {false, true}) {
        SCOPED_TRACE(withKey);
        // The first round stores onboarding as completed, which would keep it from showing in the
        // second.
        QSettings().clear();
        QWidget mainWindow;
        auto* mainView = new MainWindowView(&mainWindow);
        mainWindow.show();
        QPointer<OnboardingView> onboarding = mainView->findChild<MainWindowSheets*>()->onboarding();
        ASSERT_NE(onboarding, nullptr);
        onboarding->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == onboarding; }));
        // Made without a parent, so the unique_ptr is its only owner.
        const std::unique_ptr<QAction> trayQuit(MenuActions::quit(nullptr, false));
        // Runs once exec() has started, because a quit requested before the loop runs would not
        // end it.
        QTimer::singleShot(0, onboarding, [&] {
            if (withKey)
                QTest::keyClick(onboarding->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            else
                trayQuit->trigger();
        });
        QTimer stuck;
        // If quitting does not end the loop, this does after five seconds with status 1, so the
        // test fails instead of hanging.
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(5000);

        EXPECT_EQ(QCoreApplication::exec(), 0);
        // The loop may end before a deferred deletion is carried out, so a hidden onboarding is
        // accepted as well as a deleted one.
        EXPECT_TRUE(onboarding.isNull() || !onboarding->isVisible());
        rereadSettingsAsAfterRestart();
        EXPECT_TRUE(boolSetting(QStringLiteral("hasCompletedOnboarding"), false));
    }
}
