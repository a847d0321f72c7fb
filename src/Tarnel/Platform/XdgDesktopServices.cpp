#include "XdgDesktopServices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

QUrl folderOf(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absolutePath());
}

QDBusMessage showItemsCall(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // No startup notification id: the file manager raises its window by itself.
    call << uris << QString();
    return call;
}

} // namespace

XdgDesktopServices::XdgDesktopServices(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool XdgDesktopServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void XdgDesktopServices::revealFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QUrl folder = folderOf(paths.first());
    if (!m_bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // A file manager started by D-Bus activation may take a while to answer: never wait for it here.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(showItemsCall(paths)));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* call) {
                         if (call->isError())
                             QDesktopServices::openUrl(folder);
                         call->deleteLater();
                     });
}
