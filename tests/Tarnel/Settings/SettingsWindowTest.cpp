#include "Tarnel/Settings/SettingsWindow.h"

#include "Support/ShownWindows.h"
#include "Tarnel/Platform/ActivationPolicy.h"

#include <gtest/gtest.h>

TEST(SettingsWindow, EveryOpenerShowsTheOneWindowAndMakesTheApplicationRegular)
{
    SettingsWindow* first = nullptr;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);

        openSettingsWindow();

        const std::vector<SettingsWindow*> shown = shownWindows<SettingsWindow>();
        ASSERT_EQ(shown.size(), 1u);
        if (!first)
            first = shown.front();
        EXPECT_EQ(shown.front(), first);
        EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
        shown.front()->close();
    }
}
