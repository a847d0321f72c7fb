// The main window on a real X server, its keys pressed with xdotool as a user's keyboard would:
// they work as soon as the window opens, without a click into the grid first.
#include "Support/ApplicationSettings.h"
#include "Support/ClipboardImageOwner.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Support/TestLibrary.h"
#include "Support/Xdotool.h"
#include "Tarnel/App/AppDelegate.h"
#include "Tarnel/App/MainWindow.h"
#include "Tarnel/App/MainWindowView.h"
#include "Tarnel/Library/LibraryGridView.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fetches anew on each call, so the wait conditions below, which call it repeatedly, can see a
// record arrive while the event loop runs.
std::size_t recordCount()
{
    return ScreenshotStore::shared().mainContext().fetchAll().size();
}

class MainWindowX11 : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override
    {
        // xdotool sends its keys through the X server, so under another platform plugin the tests
        // would wait for keys that never come. A fatal failure here makes gtest leave out the test
        // body.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        emptyTestLibrary();
        QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
        m_delegate.applicationDidFinishLaunching();
    }
    void TearDown() override
    {
        // AppState is shared by the whole process: a selection or the selecting mode left on would
        // carry over into the next test.
        AppState& state = AppState::shared();
        state.setSelectedID(std::nullopt);
        state.setIsSelecting(false);
        state.setSelection({});
        emptyTestLibrary();
    }

    static void addScreenshot()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        LibraryService::add(image);
    }

    // Declared before the delegate, which is built with it and has to be destroyed first.
    HotkeyManager m_hotkeys{std::make_unique<FakeGlobalHotkeys>()};
    AppDelegate m_delegate{[](CaptureMode) {}, m_hotkeys};
};

// An ASSERT in a helper returns from the helper only, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
void showActive(MainWindow& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The focus may sit on the grid itself or on a widget inside it; no focus widget at all counts as
// false.
bool gridHasTheKeyboard(const MainWindowView& view)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == &view.grid() || view.grid().isAncestorOf(focus));
}

} // namespace

TEST_F(MainWindowX11, CtrlAAndCtrlVWorkAsSoonAsTheWindowOpensAndWhenTheGridComesBack)
{
    const ClipboardImageOwner clipboard;
    ASSERT_TRUE(clipboard.offersImage());
    addScreenshot();
    addScreenshot();
    MainWindow window(AppUpdater::shared());
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    auto& view = *qobject_cast<MainWindowView*>(window.centralWidget());
    AppState& state = AppState::shared();

    EXPECT_TRUE(gridHasTheKeyboard(view));
    state.setIsSelecting(true);
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.selection().size() == 2; }));
    state.setIsSelecting(false);

    ASSERT_TRUE(xdotool({"key", "ctrl+v"}));
    // Two screenshots were added above and the paste makes the third. The key comes back through
    // the X server as an event, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordCount() == 3; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() != nullptr; })) << "the import opens its picture";

    // Clearing the selected ID takes the view from the picture back to the grid, which must take
    // the focus again without a click for the next paste to reach 4.
    state.setSelectedID(std::nullopt);
    EXPECT_EQ(view.detail(), &view.grid());
    EXPECT_TRUE(gridHasTheKeyboard(view));
    ASSERT_TRUE(xdotool({"key", "ctrl+v"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordCount() == 4; }));
}

// A text field keeps the keys it uses itself: Ctrl+A there selects its text, not the screenshots.
TEST_F(MainWindowX11, TheSearchFieldKeepsCtrlAForItsText)
{
    addScreenshot();
    MainWindow window(AppUpdater::shared());
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    auto& view = *qobject_cast<MainWindowView*>(window.centralWidget());
    QLineEdit& search = *view.grid().searchField();
    search.setText(QStringLiteral("Quillory"));
    search.setFocus();
    AppState::shared().setIsSelecting(true);

    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));

    // Waiting for the selected text first proves that the key has been handled; only then does the
    // empty screenshot selection below mean anything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return search.selectedText() == QStringLiteral("Quillory"); }));
    EXPECT_TRUE(AppState::shared().selection().isEmpty());
}
