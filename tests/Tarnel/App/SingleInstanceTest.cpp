#include "Tarnel/App/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Another program listening on the socket, answering every request as a running instance would. It
// runs in a thread of its own, so that it answers while a launch waits in claim().
class AnsweringProgram : public QThread
{
public:
    explicit AnsweringProgram(QString path) : m_path(std::move(path))
    {
        start();
        m_listening.acquire();
    }
    ~AnsweringProgram() override
    {
        quit();
        wait();
    }

protected:
    void run() override
    {
        QLocalServer server;
        EXPECT_TRUE(server.listen(m_path));
        QObject::connect(&server, &QLocalServer::newConnection, [&server] {
            while (QLocalSocket* connection = server.nextPendingConnection()) {
                QObject::connect(connection, &QLocalSocket::readyRead, [connection] {
                    connection->readAll();
                    connection->write("done\n");
                    connection->flush();
                });
            }
        });
        m_listening.release();
        exec();
    }

private:
    QString m_path;
    QSemaphore m_listening;
};

mode_t modeOf(const QString& path)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QString socketIn(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("quillory.socket"));
}

} // namespace

TEST(SingleInstance, ALaunchBelievesOnlyAnAnswerFromAProgramOfItsOwnUser)
{
    const QTemporaryDir folder;
    const QString path = socketIn(folder);
    const AnsweringProgram other(path);

    EXPECT_EQ(SingleInstance(path).claim(), SingleInstance::Claim::Handed);
    SingleInstance launch(path, [](qintptr) { return false; });
    EXPECT_EQ(launch.claim(), SingleInstance::Claim::Claimed);

    const QSignalSpy asked(&launch, &SingleInstance::showMainWindowRequested);
    QLocalSocket later;
    later.connectToServer(path);
    ASSERT_TRUE(later.waitForConnected(1000));
    later.write("show-main-window\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.count() == 1; }, 5000));
}

TEST(SingleInstance, AConnectionThatSendsNoWholeRequestInTimeIsClosed)
{
    const QTemporaryDir folder;
    SingleInstance instance(socketIn(folder), SingleInstance::isSameUser, 100ms);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::Claimed);
    QLocalSocket idle;
    QLocalSocket partial;
    for (QLocalSocket* connection : {&idle, &partial}) {
        connection->connectToServer(socketIn(folder));
        ASSERT_TRUE(connection->waitForConnected(1000));
    }
    partial.write("show-");

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return idle.state() == QLocalSocket::UnconnectedState &&
                   partial.state() == QLocalSocket::UnconnectedState;
        },
        5000));
}

TEST(SingleInstance, WithoutARuntimeFolderTheSocketLiesInAFolderOfTheUsersOwn)
{
    const QTemporaryDir temporary;
    const QString own = temporary.filePath(QStringLiteral("quillory-%1").arg(::getuid()));
    const QString socket = own + QStringLiteral("/quillory.socket");

    EXPECT_EQ(SingleInstance::userSocketPath(QStringLiteral("/run/user/7"), temporary.path()),
              QStringLiteral("/run/user/7/quillory.socket"));
    EXPECT_EQ(SingleInstance::userSocketPath(QString(), temporary.path()), socket);
    EXPECT_EQ(modeOf(own), mode_t(0700));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::userSocketPath(QString(), temporary.path()), socket);
    EXPECT_EQ(modeOf(own), mode_t(0700));

    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(temporary.path(), own));
    EXPECT_EQ(SingleInstance::userSocketPath(QString(), temporary.path()), QString());
    ASSERT_TRUE(QFile::remove(own));
    if (::getuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(own));
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 12345, 12345), 0);
        EXPECT_EQ(SingleInstance::userSocketPath(QString(), temporary.path()), QString());
    }
}

TEST(SingleInstance, WithoutASocketTheLaunchRunsAlone)
{
    SingleInstance instance{QString()};

    EXPECT_EQ(instance.claim(), SingleInstance::Claim::Claimed);
    EXPECT_FALSE(QFile::exists(QStringLiteral(".lock")));
}
