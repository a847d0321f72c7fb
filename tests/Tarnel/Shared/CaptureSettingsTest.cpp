/*
 * Checks the three capture settings as they are read together from QSettings into one struct. Each
 * row clears the store, writes its values, may reread them as after a restart, and compares the
 * whole struct.
 */
#include "Tarnel/Shared/CaptureSettings.h"

#include "Support/ApplicationSettings.h"

#include <QSettings>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

class CaptureSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override { QSettings().clear(); }
};

} // namespace

TEST_F(CaptureSettingsTest, MissingOrForeignValuesAreTheDefaultsAndBooleansSurviveARestart)
{
    struct Row
    {
        const char* stored;
        QVariantMap values;
        bool afterRestart;
        CaptureSettings expected;
    };
    // The first row fixes the defaults: copying and the preview on, the editor off. The flipped
    // rows use the opposite of each, so no field can pass by falling back. In the last two rows
    // the fields differ: 0, "no" and "off" leave autoCopy and showQuickPreview at true, while 1
    // and "yes" turn openEditorAfterCapture on.
    const Row rows[] = {
        {"nothing", {}, false, {.autoCopy = true, .showQuickPreview = true, .openEditorAfterCapture = false}},
        {"all flipped",
         {{"autoCopy", false}, {"showQuickPreview", false}, {"openEditorAfterCapture", true}},
         false,
         {.autoCopy = false, .showQuickPreview = false, .openEditorAfterCapture = true}},
        {"all flipped, after a restart",
         {{"autoCopy", false}, {"showQuickPreview", false}, {"openEditorAfterCapture", true}},
         true,
         {.autoCopy = false, .showQuickPreview = false, .openEditorAfterCapture = true}},
        {"the text false",
         {{"autoCopy", "false"}, {"showQuickPreview", "false"}, {"openEditorAfterCapture", "false"}},
         false,
         {.autoCopy = false, .showQuickPreview = false, .openEditorAfterCapture = false}},
        {"numbers",
         {{"autoCopy", 0}, {"showQuickPreview", 0}, {"openEditorAfterCapture", 1}},
         true,
         {.autoCopy = true, .showQuickPreview = true, .openEditorAfterCapture = true}},
        {"other texts",
         {{"autoCopy", "no"}, {"showQuickPreview", "off"}, {"openEditorAfterCapture", "yes"}},
         false,
         {.autoCopy = true, .showQuickPreview = true, .openEditorAfterCapture = true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        QSettings().clear();
        for (auto [key, value] : row.values.asKeyValueRange())
            QSettings().setValue(key, value);
        // After this the values are texts, so the flipped row must give the same result from
        // "false" and "true" as from real booleans.
        if (row.afterRestart)
            rereadSettingsAsAfterRestart();

        EXPECT_EQ(readCaptureSettings(), row.expected);
    }
}
