#include "Tarnel/App/MainWindowView.h"

#include "Support/ApplicationSettings.h"
#include "Support/ShownWindows.h"
#include "Tarnel/App/MainWindow.h"
#include "Tarnel/App/PermissionBanner.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Shared/AppState.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

class MainWindowViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override
    {
        QSettings().clear();
        AppState::shared().setOpenMainWindow({});
        AppState::shared().setShowOnboarding(false);
    }
};

} // namespace

TEST_F(MainWindowViewTest, ShowingInstallsTheWayBackToTheWindow)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    window.close();
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);

    AppState::shared().bringMainWindowForward();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
}

TEST_F(MainWindowViewTest, AWindowGoneIsNotBroughtBack)
{
    auto window = std::make_unique<MainWindow>(AppUpdater::shared());
    window->show();
    window.reset();

    AppState::shared().bringMainWindowForward();

    EXPECT_TRUE(shownWindows<QWidget>().empty());
}

TEST_F(MainWindowViewTest, AsksForOnboardingUntilItWasCompleted)
{
    struct Row
    {
        const char* stored;
        std::optional<QVariant> value;
        bool afterRestart;
        bool expected;
    };
    const Row rows[] = {
        {"missing", std::nullopt, false, true}, {"false", false, false, true},
        {"true", true, false, false},           {"true after a restart", true, true, false},
        {"a number", 1, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        SetUp();
        if (row.value)
            QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), *row.value);
        if (row.afterRestart)
            rereadSettingsAsAfterRestart();
        MainWindow window(AppUpdater::shared());

        window.show();

        EXPECT_EQ(AppState::shared().showOnboarding(), row.expected);
    }
}

TEST_F(MainWindowViewTest, ShowsThePermissionBannerAtTheTopWhileThePermissionIsMissing)
{
    qputenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION", "1");
    const auto unset = qScopeGuard([] { qunsetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION"); });
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    MainWindow window(AppUpdater::shared());
    window.show();
    const auto* banner = window.findChild<PermissionBanner*>();
    ASSERT_NE(banner, nullptr);

    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->mapTo(&window, QPoint()), window.centralWidget()->pos());
    EXPECT_EQ(banner->width(), window.centralWidget()->width());

    qunsetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION");
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(banner->isVisible());
}
