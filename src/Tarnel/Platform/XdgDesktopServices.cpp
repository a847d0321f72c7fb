/*
 * Opens links, files and folders and hands files to a mail program, through helper programs and
 * the desktop's D-Bus services. Calls to the file manager and the portal are asynchronous; when
 * one fails, or there is no bus, the opener program is run instead. Helper programs go through
 * runWaited(), which reports once they have ended. The callbacks hold copies of what they need and
 * not the object itself, so they may run after it is gone.
 */
#include "XdgDesktopServices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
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
    // A file that cannot be opened gives no call at all, and openWith() then turns to the opener.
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

// Parentless, so that quitting never ends the program nor the one it waits for. The outcome is true
// once it has ended well.
void runWaited(const QString& program, const QStringList& arguments, const DesktopServices::Outcome& outcome)
{
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Runs inside a signal of the process, which therefore must not be deleted at once.
    const auto finish = [process, outcome](bool opened) {
        if (outcome)
            outcome(opened);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0);
    });
    // A program that fails to start never emits finished(), so this is the one error to report
    // here. A crash emits both signals, and reporting it here too would give the outcome twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    // A program that is not found gives an empty path, which QProcess reports as a failure to
    // start. That can happen within this call, so the signals must be connected before it.
    process->start(QStandardPaths::findExecutable(program), arguments);
}

// The URL is one argument and passes through no shell, so characters such as & and ; need no
// quoting.
void runOpener(const QString& opener, const QUrl& url, const DesktopServices::Outcome& outcome)
{
    runWaited(opener, {url.toString(QUrl::FullyEncoded)}, outcome);
}

} // namespace

XdgDesktopServices::XdgDesktopServices(QDBusConnection bus, QString opener, QString mailer)
    : m_bus(std::move(bus)), m_opener(std::move(opener)), m_mailer(std::move(mailer))
{}

void XdgDesktopServices::openUrl(const QUrl& url, Outcome outcome)
{
    runOpener(m_opener, url, outcome);
}

void XdgDesktopServices::revealFiles(const QStringList& paths, Outcome outcome)
{
    // With no paths nothing is opened and the outcome is not called.
    if (paths.isEmpty())
        return;
    // The fallback opens a single folder, that of the first path, even when the files lie in
    // several.
    const QUrl folder = folderOf(paths.first());
    if (!m_bus.isConnected()) {
        openUrl(folder, outcome);
        return;
    }
    // A file manager started by D-Bus activation may take a while to answer: never wait for it here.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(showItemsCall(paths)));
    // The watcher is its own context and deletes itself when done. On an error the outcome passes
    // to the opener, so it is still called just once.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [opener = m_opener, folder, outcome](QDBusPendingCallWatcher* call) {
                         if (call->isError())
                             runOpener(opener, folder, outcome);
                         else if (outcome)
                             outcome(true);
                         call->deleteLater();
                     });
}

// The portal's answer only says that the request was accepted, so a user who closes the chooser
// does not set off the opener.
void XdgDesktopServices::openWith(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    const std::optional<QDBusMessage> call = m_bus.isConnected() ? openFileCall(path) : std::nullopt;
    if (!call) {
        runOpener(m_opener, file, {});
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(*call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [opener = m_opener, file](QDBusPendingCallWatcher* answer) {
                         if (answer->isError())
                             runOpener(opener, file, {});
                         answer->deleteLater();
                     });
}

// The same lookup that runWaited() does before it starts the mailer.
bool XdgDesktopServices::canSendEmail() const
{
    return !QStandardPaths::findExecutable(m_mailer).isEmpty();
}

void XdgDesktopServices::sendByEmail(const QStringList& paths, Outcome outcome)
{
    runWaited(m_mailer, emailArguments(paths), outcome);
}

// Each path gets an option of its own: a.png and b.png give --attach a.png --attach b.png.
QStringList XdgDesktopServices::emailArguments(const QStringList& paths)
{
    QStringList arguments;
    for (const QString& path : paths)
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}
