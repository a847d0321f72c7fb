/*
 * Checks which stored values boolSetting accepts as a boolean and when it returns the fallback.
 * Real booleans and the exact texts "true" and "false" count; numbers and other texts do not, nor
 * does a missing key.
 */
#include "Tarnel/Shared/BoolSetting.h"

#include "Support/ApplicationSettings.h"

#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString key = QStringLiteral("autoCopy");

class BoolSettingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override { QSettings().clear(); }
};

} // namespace

TEST_F(BoolSettingTest, BooleansAndTheirTextsCountOthersFallBack)
{
    struct Row
    {
        const char* stored;
        std::optional<QVariant> value;
        bool afterRestart;
        bool fallback;
        bool expected;
    };
    // Where the stored value should count, the fallback is its opposite, so a pass cannot come
    // from the fallback. Zero has the fallback true and "yes" the fallback false, which an
    // ordinary conversion to bool would get wrong.
    const Row rows[] = {
        {"missing, fallback on", std::nullopt, false, true, true},
        {"missing, fallback off", std::nullopt, false, false, false},
        {"false", false, false, true, false},
        {"true", true, false, false, true},
        {"false after a restart", false, true, true, false},
        {"true after a restart", true, true, false, true},
        {"the text false", QStringLiteral("false"), false, true, false},
        {"the text true", QStringLiteral("true"), false, false, true},
        {"a number", 42, false, true, true},
        {"zero", 0, false, true, true},
        {"one after a restart", 1, true, false, false},
        {"another text", QStringLiteral("yes"), false, false, false},
        {"another letter case", QStringLiteral("False"), false, true, true},
        {"an empty text", QString(), false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        QSettings().clear();
        if (row.value)
            QSettings().setValue(key, *row.value);
        if (row.afterRestart) {
            rereadSettingsAsAfterRestart();
            // Confirms that the reread really took place: values come back from storage as text,
            // so false is now "false" and 1 is now "1".
            ASSERT_EQ(QSettings().value(key).typeId(), QMetaType::QString);
        }

        EXPECT_EQ(boolSetting(key, row.fallback), row.expected);
    }
}
