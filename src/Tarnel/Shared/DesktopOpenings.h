#pragma once

// What the interface hands to the desktop and what it says when the desktop cannot take it: web
// addresses, the support mail, pictures to send by e-mail, and the picture folder or files in the
// file manager. Without a browser, a mail program or a file manager the user still learns what to
// open, where to write or where the files are, in the message panel, and finds that address or path
// on the clipboard. GUI thread only.

#include <QStringList>

class QUrl;

namespace DesktopOpenings {

// Opens a web page (the terms, the privacy policy, the web site, a download page) in the browser.
void openAddress(const QUrl& address);
// Opens the prefilled support mail ("Contact Support", "Contact Us").
void contactSupport();
// Starts a new e-mail with the pictures (absolute paths) attached.
void sendByEmail(const QStringList& paths);
// Shows the files (absolute paths) selected in the file manager.
void revealFiles(const QStringList& paths);
// Opens the folder (an absolute path) in the file manager.
void openFolder(const QString& folder);

} // namespace DesktopOpenings
