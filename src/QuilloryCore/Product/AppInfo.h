#pragma once

// Product information and the support links built from it. The addresses are settings of the build
// (see BuildInfo.h); the links are made once and safe to read from any thread.

#include <QString>
#include <QUrl>

namespace AppInfo {

QString version();
QString build();
// "Quillory v<version> (<build>)".
QString versionLabel();

// "Copyright © <year> Quillory", for the About box.
QString copyright();
// The product's web site (a build setting).
QUrl websiteURL();

QString supportEmail();
// The application's identifier in the application store: decimal digits.
QString appStoreID();
QUrl termsURL();
QUrl privacyURL();
// The store's write-a-review page for this application.
QUrl reviewURL();

// The prefilled support mail: a mailto: link to the support address whose subject and body (the
// version label, the system and the user id) are percent-encoded. Never fails: a link that cannot be
// formed falls back to the plain mailto: link of the support address.
QUrl contactURL(const QString& userID);

// A value of the build information, or the fallback when the build left it empty.
QString buildValue(const char* value, const QString& fallback);

} // namespace AppInfo
