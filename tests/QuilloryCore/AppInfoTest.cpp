/*
 * Checks that the contact link opens a mail to the support address.
 */
#include "QuilloryCore/AppInfo.h"

#include <gtest/gtest.h>

TEST(AppInfo, ContactLinkWritesToTheSupportAddress)
{
    const QUrl link = AppInfo::contactURL(QString());

    EXPECT_EQ(link.scheme(), "mailto");
    EXPECT_EQ(link.path(), "support@quillory.example");
}
