/*
 * Turns the build's settings into version texts, web links and the prefilled support mail.
 * version() and build() replace empty settings with fixed values, and versionLabel() joins them
 * for display and for the mail body. The page and review links are local statics made on the first
 * call, whereas contactURL() builds its link anew each time because it depends on the user id.
 */
#include "AppInfo.h"

#include "QuilloryCore/Product/BuildInfo.h"

#include <QSysInfo>
#include <QUrlQuery>

namespace AppInfo {

namespace {

QUrl websitePage(const char* path)
{
    // The path is appended as it stands, so it must bring its own leading slash; an empty path
    // gives the site address itself.
    return QUrl(QLatin1String(BuildInfo::websiteURL) + QLatin1String(path));
}

// The running system's name and version as it reports them, for the support mail.
QString systemDescription()
{
    return QSysInfo::prettyProductName();
}

QString contactBody(const QString& userID)
{
    // The leading line breaks leave room for the user's message above the dash.
    return QStringLiteral("\n\n\u2014\n") + versionLabel() + u'\n' + systemDescription() +
           QStringLiteral("\nUser ID: ") + userID;
}

// Fully percent-encoded, so that "&", "=", "+", "#" and "%" in a value come back out verbatim;
// QUrlQuery keeps an already encoded value as it is.
QString queryValue(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString buildValue(const char* value, const QString& fallback)
{
    // fromUtf8() turns a null pointer into an empty string, so a null value gets the fallback too.
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? fallback : text;
}

QString version()
{
    return buildValue(BuildInfo::version, QStringLiteral("1.0"));
}

QString build()
{
    return buildValue(BuildInfo::build, QStringLiteral("1"));
}

QString versionLabel()
{
    return QStringLiteral("Quillory v") + version() + QStringLiteral(" (") + build() + u')';
}

QString supportEmail()
{
    return QString::fromUtf8(BuildInfo::supportEmail);
}

QString appStoreID()
{
    return QString::fromUtf8(BuildInfo::appStoreID);
}

QString copyright()
{
    return QStringLiteral("Copyright © 2026 Quillory");
}

QUrl websiteURL()
{
    static const QUrl url = websitePage("");
    return url;
}

QUrl termsURL()
{
    static const QUrl url = websitePage("/terms");
    return url;
}

QUrl privacyURL()
{
    static const QUrl url = websitePage("/privacy");
    return url;
}

QUrl reviewURL()
{
    static const QUrl url(QLatin1String(BuildInfo::storeURL) + QStringLiteral("/app/id") + appStoreID() +
                          QStringLiteral("?action=write-review"));
    return url;
}

QUrl contactURL(const QString& userID)
{
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(supportEmail());
    QUrlQuery query;
    // Values are encoded before they enter the query: a user id "a&b" goes in as "a%26b", where a
    // bare "&" would end the body early.
    query.setQueryItems({{QStringLiteral("subject"), queryValue(QStringLiteral("Quillory Support"))},
                         {QStringLiteral("body"), queryValue(contactBody(userID))}});
    link.setQuery(query);
    return link.isValid() ? link : QUrl(QStringLiteral("mailto:") + supportEmail());
}

} // namespace AppInfo
