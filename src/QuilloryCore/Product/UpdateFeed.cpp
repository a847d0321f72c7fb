/*
 * Turns the bytes of an update feed into an UpdateCheckResult for the running version. read()
 * checks the JSON's shape first, then passes the version and address through helpers that return
 * nothing for what they refuse. Versions are compared only after these checks, and every refusal
 * gives the same failed result.
 */
#include "UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>
#include <optional>

namespace UpdateFeed {

namespace {

// A version number and nothing else.
std::optional<QVersionNumber> versionNumber(const QString& text)
{
    qsizetype numberEnd = 0;
    const QVersionNumber number = QVersionNumber::fromString(text, &numberEnd);
    // Parsing stops at the first character that does not fit: "1.2beta" ends at 3 of 7 characters
    // and is refused.
    if (number.isNull() || numberEnd != text.size())
        return std::nullopt;
    // Drops trailing zeros, because compare() would otherwise rank 2.0.0 above 2.0.
    return number.normalized();
}

std::optional<QUrl> downloadPage(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    // Strict mode rejects malformed addresses that the default tolerant mode would try to repair.
    const QUrl page(value.toString(), QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return std::nullopt;
    return page;
}

} // namespace

QString unreadableReason()
{
    return QStringLiteral("The update information could not be read.");
}

UpdateCheckResult read(const QByteArray& body, const QString& runningVersion)
{
    const UpdateCheckResult unreadable = UpdateCheckResult::failed(unreadableReason());
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return unreadable;
    const QJsonObject feed = document.object();
    const QJsonValue versionValue = feed.value(QLatin1String("version"));
    const QJsonValue notesValue = feed.value(QLatin1String("notes"));
    // Missing notes read as undefined and are allowed; an explicit null is neither string nor
    // undefined and is refused.
    if (!versionValue.isString() || !(notesValue.isString() || notesValue.isUndefined()))
        return unreadable;
    const std::optional<QVersionNumber> offered = versionNumber(versionValue.toString());
    const std::optional<QUrl> page = downloadPage(feed.value(QLatin1String("url")));
    if (!offered || !page)
        return unreadable;
    // Unlike the offered version, this one may carry a suffix: "2.1-dev" counts as 2.1.
    const QVersionNumber running = QVersionNumber::fromString(runningVersion).normalized();
    if (QVersionNumber::compare(*offered, running) <= 0)
        return UpdateCheckResult::upToDate();
    // Passes on the version as the feed spells it, not the normalized number.
    return UpdateCheckResult::available(versionValue.toString(), notesValue.toString(), *page);
}

} // namespace UpdateFeed
