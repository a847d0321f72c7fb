/*
 * Pins how an optional distribution text selects the edition: "web" in any letter case gives
 * Direct, while " web" with a space, other texts and a missing value all give AppStore, so nothing
 * is trimmed.
 */
#include "Tarnel/Shared/AppDistribution.h"

#include <gtest/gtest.h>

using AppDistribution::Edition;

TEST(AppDistribution, WebInAnyLetterCaseIsTheDirectEditionAndAnythingElseTheStore)
{
    const std::pair<std::optional<QString>, Edition> cases[] = {
        {"web", Edition::Direct},    {"Web", Edition::Direct},        {"WEB", Edition::Direct},
        {" web", Edition::AppStore}, {"web ", Edition::AppStore},     {"1", Edition::AppStore},
        {"", Edition::AppStore},     {"appstore", Edition::AppStore}, {std::nullopt, Edition::AppStore},
    };
    for (const auto& [distribution, edition] : cases) {
        SCOPED_TRACE(distribution.value_or("(none)").toStdString());
        EXPECT_EQ(AppDistribution::edition(distribution), edition);
    }
}
