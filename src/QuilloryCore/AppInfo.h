#pragma once

// Product information and the support links built from it.

#include <QString>
#include <QUrl>

namespace AppInfo {

// The support mail link: for now a plain mailto: link to the build's support address, with no
// subject or body; the user id (the Help menu passes an empty one) is not written into it yet.
QUrl contactURL(const QString& userID);

} // namespace AppInfo
