/*
 * Decides at launch whether this process becomes the running instance or hands its request to one
 * already listening. claim() holds a lock file while it asks over the socket and, when nobody
 * suitable answers, removes the stale socket and listens. On the serving side each connection goes
 * through answer(), which waits for one full line, and carryOut(), which replies and then emits a
 * signal. stopListening() and listenAgain() give up the socket and take it back around a relaunch.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Requests are held without their line end, which requestLine() adds and answer() cuts off; the
// replies include theirs, since askRunningInstance() compares the whole line.
const QByteArray showMainWindow = QByteArrayLiteral("show-main-window");
const QByteArray capturePrefix = QByteArrayLiteral("capture ");
const QByteArray done = QByteArrayLiteral("done\n");
const QByteArray unknownRequest = QByteArrayLiteral("unknown-request\n");
// Longer than any request; a connection that sends more without ending its line is closed.
constexpr qint64 maximumRequestSize = 64;

// Long enough for a running instance busy with a large capture.
constexpr int answerTimeoutMs = 5000;
// Longer than answerTimeoutMs, because the launch that holds the lock may itself be waiting for an
// answer.
constexpr int lockTimeoutMs = 10000;

// A folder that only this user can enter: made with mode 0700 when missing; one of this user's with
// wider permissions is narrowed, anything else (another user's, a link, a file) is refused.
bool isPrivateFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(path);
    // An existing entry passes this step whatever it is; the checks below decide whether it can be
    // used.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status
    {};
    // lstat() does not follow a link, so a link to a folder fails the folder test instead of
    // passing as its target.
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        qWarning("Quillory: %s is not a folder of this user's own", folder.constData());
        return false;
    }
    // The mask picks the rights of group and others: 0755 leaves 055 and is narrowed to 0700,
    // while 0700 leaves 0 and stays. A failed chmod refuses the folder.
    return (status.st_mode & 077) == 0 || ::chmod(folder.constData(), 0700) == 0;
}

QByteArray requestLine(std::optional<CaptureMode> capture)
{
    // Gives "capture area" or "show-main-window", for example, each closed by the newline that the
    // receiver waits for.
    return (capture ? capturePrefix + commandName(*capture).toLatin1() : showMainWindow) + '\n';
}

} // namespace

bool SingleInstance::isSameUser(qintptr socketDescriptor)
{
    // The kernel supplies the user id of the process at the other end, so it does not depend on
    // anything the peer sends. A failed call counts as another user.
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

QString SingleInstance::userSocketPath()
{
    return userSocketPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QDir::tempPath());
}

QString SingleInstance::userSocketPath(const QString& runtimeFolder, const QString& temporaryFolder)
{
    if (!runtimeFolder.isEmpty())
        return runtimeFolder + QStringLiteral("/quillory.socket");
    // Only this fallback folder is made and checked here. When it is refused the path is empty,
    // which claim() and listenAgain() take as running without a socket.
    const QString folder = temporaryFolder + QStringLiteral("/quillory-%1").arg(::getuid());
    return isPrivateFolder(folder) ? folder + QStringLiteral("/quillory.socket") : QString();
}

SingleInstance::SingleInstance(QString socketPath, PeerCheck isTrusted, std::chrono::milliseconds requestTimeout)
    : m_socketPath(std::move(socketPath)), m_isTrusted(std::move(isTrusted)), m_requestTimeout(requestTimeout)
{
    // The option applies when the socket is created, so it has to be set before listen().
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several connections, so the queue is emptied until it returns
        // null.
        while (QLocalSocket* connection = m_server.nextPendingConnection())
            answer(connection);
    });
}

SingleInstance::Claim SingleInstance::claim(std::optional<CaptureMode> capture)
{
    if (m_socketPath.isEmpty()) {
        qWarning("Quillory: no folder of this user's own for the socket; a second launch will start a "
                 "second instance");
        return Claim::Claimed;
    }
    // The lock lives until the function returns, so it covers both the question and listen().
    // Releasing it between the two would let another launch find nobody answering as well.
    const auto lock = lockSocket();
    // Claimed means here only that no instance of this user could be reached; it becomes true for
    // this process with listen() below.
    const Claim running = askRunningInstance(requestLine(capture));
    if (running != Claim::Claimed)
        return running;
    listen();
    return Claim::Claimed;
}

void SingleInstance::stopListening()
{
    m_server.close();
}

void SingleInstance::listenAgain()
{
    if (m_socketPath.isEmpty())
        return;
    // A launch may be looking for an instance at this moment, so taking the socket back needs the
    // same lock as claim().
    const auto lock = lockSocket();
    listen();
}

std::unique_ptr<QLockFile> SingleInstance::lockSocket() const
{
    auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    // Without the lock (it could not be made or is held for too long) the launch goes on unguarded.
    if (!lock->tryLock(lockTimeoutMs))
        qWarning("Quillory: could not lock %s", qPrintable(lock->fileName()));
    return lock;
}

SingleInstance::Claim SingleInstance::askRunningInstance(const QByteArray& request) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(answerTimeoutMs))
        return Claim::Claimed;
    // Checked before anything is written, so a process of another user does not even receive the
    // request.
    if (!m_isTrusted(socket.socketDescriptor())) {
        qWarning("Quillory: %s is held by a program of another user; starting anyway", qPrintable(m_socketPath));
        return Claim::Claimed;
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return Claim::Unanswered;
    QByteArray reply;
    // A reply may arrive in pieces, such as "do" and then "ne" with the newline, so they are
    // joined until the line ends, the size limit is reached or a wait fails. The timeout applies
    // to each wait, not to the whole reply.
    while (!reply.endsWith('\n') && reply.size() < maximumRequestSize && socket.waitForReadyRead(answerTimeoutMs))
        reply += socket.readLine(maximumRequestSize - reply.size());
    if (reply == done)
        return Claim::Handed;
    // An incomplete or unexpected reply counts as unanswered, so the caller does not take it for a
    // request carried out.
    return reply == unknownRequest ? Claim::Refused : Claim::Unanswered;
}

void SingleInstance::listen()
{
    // Nobody answered: a socket left behind is stale.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath))
        qWarning("Quillory: a second launch will start a second instance: %s",
                 qPrintable(m_server.errorString()));
}

void SingleInstance::answer(QLocalSocket* connection)
{
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    // The connection is the timer's context object, so the timeout is dropped when the connection
    // is deleted earlier.
    QTimer::singleShot(m_requestTimeout, connection, [connection] {
        connection->abort();
        connection->deleteLater();
    });
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
        // readyRead may come with only part of a line; the bytes stay buffered until a later
        // signal completes it, unless they reach the limit first.
        if (!connection->canReadLine()) {
            if (connection->bytesAvailable() >= maximumRequestSize)
                connection->abort();
            return;
        }
        // Cutting off the newline leaves "capture area", the form that carryOut() compares.
        carryOut(connection, connection->readLine(maximumRequestSize).chopped(1));
    });
}

void SingleInstance::carryOut(QLocalSocket* connection, const QByteArray& request)
{
    // "capture window" yields the mode for "window". A name that matches no mode yields nothing
    // and is refused below like any other unknown line.
    const std::optional<CaptureMode> capture =
        request.startsWith(capturePrefix)
            ? captureModeFromCommandName(QString::fromLatin1(request.mid(capturePrefix.size())))
            : std::nullopt;
    if (request != showMainWindow && !capture) {
        connection->write(unknownRequest);
        // Closes only after the pending reply has been written, where abort() would discard it.
        connection->disconnectFromServer();
        return;
    }
    // The launch is answered first: a capture holds the screen and the event loop for a while.
    connection->write(done);
    connection->disconnectFromServer();
    if (capture)
        Q_EMIT captureRequested(*capture);
    else
        Q_EMIT showMainWindowRequested();
}
