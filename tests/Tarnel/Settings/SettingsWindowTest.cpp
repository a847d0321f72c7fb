#include "Tarnel/Settings/SettingsWindow.h"

#include "Tarnel/Platform/ActivationPolicy.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

QList<SettingsWindow*> settingsWindows()
{
    QList<SettingsWindow*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* settings = qobject_cast<SettingsWindow*>(window))
            found << settings;
    }
    return found;
}

} // namespace

TEST(SettingsWindow, EveryOpenerShowsTheOneWindowAndMakesTheApplicationRegular)
{
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);

        openSettingsWindow();

        ASSERT_EQ(settingsWindows().size(), 1);
        EXPECT_TRUE(settingsWindows().front()->isVisible());
        EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
        settingsWindows().front()->close();
    }
}
