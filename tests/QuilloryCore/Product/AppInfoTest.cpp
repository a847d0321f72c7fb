/*
 * Checks the app's version label, its web addresses and the support mail link. The mail link is
 * read back both decoded, for its subject and body, and as encoded bytes, because user IDs may
 * hold characters that have a meaning inside a URL.
 */
#include "QuilloryCore/Product/AppInfo.h"

#include <QSysInfo>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

QString decodedItem(const QUrl& link, const QString& key)
{
    return QUrlQuery(link).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

TEST(AppInfo, EmptyBuildValuesFallBack)
{
    EXPECT_EQ(AppInfo::buildValue("", QStringLiteral("1.0")), "1.0");
    EXPECT_EQ(AppInfo::buildValue("2.4.1", QStringLiteral("1.0")), "2.4.1");
    // Ties the label to version() and build() rather than to fixed text, so it holds for whatever
    // the build supplies.
    EXPECT_EQ(AppInfo::versionLabel(),
              QStringLiteral("Quillory v%1 (%2)").arg(AppInfo::version(), AppInfo::build()));
    EXPECT_FALSE(AppInfo::version().isEmpty());
    EXPECT_FALSE(AppInfo::build().isEmpty());
}

TEST(AppInfo, WebPagesAreHttpsAddressesWithTheirPaths)
{
    struct Case
    {
        QUrl url;
        QString path;
        QString query;
    };
    // The review path is "/app/id" followed by the store ID, and only that page carries a query.
    const Case cases[] = {
        {AppInfo::termsURL(), "/terms", ""},
        {AppInfo::privacyURL(), "/privacy", ""},
        {AppInfo::reviewURL(), "/app/id" + AppInfo::appStoreID(), "action=write-review"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        EXPECT_TRUE(c.url.isValid());
        EXPECT_EQ(c.url.scheme(), "https");
        EXPECT_FALSE(c.url.host().isEmpty());
        EXPECT_EQ(c.url.path(), c.path);
        EXPECT_EQ(c.url.query(), c.query);
    }
}

TEST(AppInfo, ContactLinkIsThePrefilledSupportMail)
{
    const QUrl link = AppInfo::contactURL(QString());

    EXPECT_EQ(link.scheme(), "mailto");
    EXPECT_EQ(link.path(), AppInfo::supportEmail());
    const auto items = QUrlQuery(link).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, "subject");
    EXPECT_EQ(items[0].second, "Quillory Support");
    EXPECT_EQ(items[1].first, "body");
    const QStringList lines = items[1].second.split(u'\n');
    // Two blank lines come first, above the dash; an empty user ID still keeps its label.
    const QStringList expected{
        "",         "", QStringLiteral("\u2014"), AppInfo::versionLabel(), QSysInfo::prettyProductName(),
        "User ID: "};
    EXPECT_EQ(lines, expected);
}

TEST(AppInfo, ContactLinkEncodesTheBodyAndKeepsAwkwardUserIdsVerbatim)
{
    // "50%25 done" must come back unchanged, so its percent sign has to be encoded itself;
    // decoding once too often would give "50% done".
    const QString userIDs[] = {"a&b=c", "x+y", "50%25 done", "#tag?/", "Zoë 東京"};
    for (const QString& userID : userIDs) {
        SCOPED_TRACE(userID.toStdString());
        const QUrl link = AppInfo::contactURL(userID);
        const QByteArray encoded = link.toEncoded();

        EXPECT_TRUE(encoded.startsWith("mailto:" + AppInfo::supportEmail().toUtf8() +
                                       "?subject=Quillory%20Support&body=%0A%0A%E2%80%94%0A"));
        // The one ampersand separates subject from body; a raw one in the ID would start a new
        // item, and a raw # the fragment.
        EXPECT_EQ(encoded.count('&'), 1);
        EXPECT_EQ(encoded.count('+'), 0);
        EXPECT_EQ(encoded.count('#'), 0);
        EXPECT_TRUE(decodedItem(link, "body").endsWith("\nUser ID: " + userID));
        EXPECT_EQ(decodedItem(link, "subject"), "Quillory Support");
    }
}
