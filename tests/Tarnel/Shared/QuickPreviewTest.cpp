/*
 * Checks that a message shown through the shared preview reaches standard error, followed by one
 * line break.
 */
#include "Tarnel/Shared/QuickPreview.h"

#include <QString>
#include <gtest/gtest.h>

TEST(QuickPreview, StandInWritesMessagesToStandardError)
{
    testing::internal::CaptureStderr();

    QuickPreview::shared().showMessage(QStringLiteral("Couldn't save the screenshot: disk full"), nullptr);

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't save the screenshot: disk full\n");
}
