#pragma once

// What the interface hands to the desktop and what it says when the desktop cannot take it: the
// support mail and the picture folder or files in the file manager. Without a mail program or a
// file manager the user still learns where to write or where the files are, in the message panel,
// and finds that address or path on the clipboard. GUI thread only.

#include <QStringList>

namespace DesktopOpenings {

// Opens the prefilled support mail ("Contact Support", "Contact Us").
void contactSupport();
// Shows the files (absolute paths) selected in the file manager.
void revealFiles(const QStringList& paths);
// Opens the folder (an absolute path) in the file manager.
void openFolder(const QString& folder);

} // namespace DesktopOpenings
