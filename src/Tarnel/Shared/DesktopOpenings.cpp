/*
 * Hands addresses, mails, files and folders to DesktopServices, together with a callback that
 * learns whether the desktop took them. On failure the callback calls tell(), which replaces the
 * clipboard's text and shows a message on the screen under the mouse; on success nothing is said.
 * The callbacks hold their own copies of the texts they need, so the caller's arguments need not
 * outlive the call.
 */
#include "DesktopOpenings.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "Tarnel/Platform/DesktopServices.h"
#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Shared/Screens.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {

void tell(const QString& message, const QString& copied)
{
    QGuiApplication::clipboard()->setText(copied);
    QuickPreview::shared().showMessage(message, Screens::underMouse());
}

DesktopServices::Outcome toldWhenNoFileManager(const QString& folder)
{
    return [folder](bool opened) {
        if (!opened)
            tell(QStringLiteral("Couldn't open a file manager. The folder's path is on the clipboard: %1")
                     .arg(folder),
                 folder);
    };
}

} // namespace

namespace DesktopOpenings {

void openAddress(const QUrl& address)
{
    DesktopServices::shared().openUrl(address, [address](bool opened) {
        const QString text = address.toString();
        if (!opened)
            tell(QStringLiteral("Couldn't open a web browser. The address is on the clipboard: %1").arg(text),
                 text);
    });
}

void contactSupport()
{
    DesktopServices::shared().openUrl(AppInfo::contactURL(QString()), [](bool opened) {
        const QString address = AppInfo::supportEmail();
        if (!opened)
            tell(QStringLiteral("Couldn't open a mail program. Write to %1.").arg(address), address);
    });
}

void sendByEmail(const QStringList& paths)
{
    DesktopServices::shared().sendByEmail(paths, [paths](bool opened) {
        if (opened)
            return;
        // A single path is quoted in the message; several are only counted, so three pictures give
        // "The paths of the 3 pictures…".
        const QString where =
            paths.size() == 1
                ? QStringLiteral("The picture's path is on the clipboard: %1").arg(paths.first())
                : QStringLiteral("The paths of the %1 pictures are on the clipboard.").arg(paths.size());
        // One path per line, with no line break after the last.
        tell(QStringLiteral("Couldn't open a mail program. ") + where, paths.join(QLatin1Char('\n')));
    });
}

void revealFiles(const QStringList& paths)
{
    // Has to come before paths.first() below, which needs a list that isn't empty.
    if (paths.isEmpty())
        return;
    // Only the first file's folder is offered on failure: for /a/x.png and /b/y.png the clipboard
    // gets /a.
    DesktopServices::shared().revealFiles(paths,
                                          toldWhenNoFileManager(QFileInfo(paths.first()).absolutePath()));
}

void openFolder(const QString& folder)
{
    DesktopServices::shared().openUrl(QUrl::fromLocalFile(folder), toldWhenNoFileManager(folder));
}

} // namespace DesktopOpenings
