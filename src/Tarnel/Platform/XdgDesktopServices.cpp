#include "XdgDesktopServices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <optional>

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

// The portal's chooser for a file it is handed open, read-only, so that it works from a sandbox too.
std::optional<QDBusMessage> openFileCall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    const QVariantMap options{{QStringLiteral("ask"), true}};
    // The descriptor is duplicated into the message; the file may close when this returns.
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << options;
    return call;
}

QString xdgEmail()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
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

void XdgDesktopServices::openWith(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    const std::optional<QDBusMessage> call = m_bus.isConnected() ? openFileCall(path) : std::nullopt;
    if (!call) {
        QDesktopServices::openUrl(file);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(*call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [file](QDBusPendingCallWatcher* answer) {
                         if (answer->isError())
                             QDesktopServices::openUrl(file);
                         answer->deleteLater();
                     });
}

bool XdgDesktopServices::canSendEmail() const
{
    return !xdgEmail().isEmpty();
}

void XdgDesktopServices::sendByEmail(const QStringList& paths)
{
    const QString program = xdgEmail();
    if (!program.isEmpty())
        QProcess::startDetached(program, emailArguments(paths));
}

QStringList XdgDesktopServices::emailArguments(const QStringList& paths)
{
    QStringList arguments;
    for (const QString& path : paths)
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}
