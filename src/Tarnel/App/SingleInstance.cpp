#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// The one request, and its acknowledgement.
const QByteArray showMainWindow = QByteArrayLiteral("show-main-window\n");
const QByteArray done = QByteArrayLiteral("done\n");

// Long enough for a running instance busy with a large capture.
constexpr int answerTimeoutMs = 5000;
constexpr int lockTimeoutMs = 10000;

} // namespace

QString SingleInstance::userSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/quillory.socket");
    return QDir::tempPath() + QStringLiteral("/quillory-%1.socket").arg(getuid());
}

SingleInstance::SingleInstance(QString socketPath) : m_socketPath(std::move(socketPath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server.nextPendingConnection())
            answer(connection);
    });
}

SingleInstance::Claim SingleInstance::claim()
{
    const auto lock = lockSocket();
    const Claim running = askRunningInstance();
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

SingleInstance::Claim SingleInstance::askRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(answerTimeoutMs))
        return Claim::Claimed;
    socket.write(showMainWindow);
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return Claim::Unanswered;
    QByteArray reply;
    while (reply.size() < done.size() && socket.waitForReadyRead(answerTimeoutMs))
        reply += socket.read(done.size() - reply.size());
    return reply == done ? Claim::Handed : Claim::Unanswered;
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
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
        if (connection->bytesAvailable() < showMainWindow.size())
            return;
        // Anything but the request itself is left unanswered.
        if (connection->read(showMainWindow.size()) == showMainWindow) {
            Q_EMIT showMainWindowRequested();
            connection->write(done);
        }
        connection->disconnectFromServer();
    });
}
