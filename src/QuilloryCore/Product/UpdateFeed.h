#pragma once

// Reads the update feed: a JSON object {"version": "2.1", "url": "https://…", "notes": "…"} whose
// "notes" may be left out. The feed comes from outside, so anything but exactly that is refused: a
// version with anything after its number ("1.2beta"), a missing or non-string field, a "url" that is
// not an https address with a host. Nothing in it is run or fetched; its page is only offered.

#include "QuilloryCore/Product/UpdateCheckResult.h"

#include <QByteArray>
#include <QString>

namespace UpdateFeed {

// Why a feed that is not as described failed: "The update information could not be read."
QString unreadableReason();

// Available when the feed's version is newer than `runningVersion` (trailing zeros aside: 2.0 is
// 2.0.0), up to date when it is the same or older, failed with `unreadableReason()` otherwise.
UpdateCheckResult read(const QByteArray& body, const QString& runningVersion);

} // namespace UpdateFeed
