/*
 * Checks how launches find each other over a local socket: the first claims it and listens, a
 * later one sends a one-line request and judges the one-line answer. claim() blocks while it
 * waits, so a test of the launching side puts the answering program in a thread of its own. A test
 * of the listening side keeps both ends in one thread and has to run the event loop for the
 * instance to react. Each test uses a temporary folder, so none meets a socket of another or of a
 * real instance.
 */
#include "Tarnel/App/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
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

// Another program listening on the socket, answering every request with `reply`, as a running
// instance would. It runs in a thread of its own, so that it answers while a launch waits in claim().
class AnsweringProgram : public QThread
{
public:
    // Returns only once the thread has tried to listen, so a claim() made right afterwards finds
    // the server.
    explicit AnsweringProgram(QString path, QByteArray reply = "done\n")
        : m_path(std::move(path)), m_reply(std::move(reply))
    {
        start();
        m_listening.acquire();
    }
    ~AnsweringProgram() override
    {
        // The thread uses this object's members, so it has to be finished before they are
        // destroyed.
        quit();
        wait();
    }

    // What the launches sent, one after the other; read once they have their answer.
    QByteArray received() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_received;
    }

protected:
    void run() override
    {
        // Created in run() so that it belongs to this thread and its signals arrive in this
        // thread's event loop.
        QLocalServer server;
        EXPECT_TRUE(server.listen(m_path));
        // Connected without a context object, so the lambda runs where the signal is emitted. The
        // QThread object itself belongs to the thread that created it, which is blocked in
        // claim(); as context it would send the calls there.
        QObject::connect(&server, &QLocalServer::newConnection, [this, &server] {
            while (QLocalSocket* connection = server.nextPendingConnection()) {
                QObject::connect(connection, &QLocalSocket::readyRead, [this, connection] {
                    {
                        // The lock ends before the reply is written: a launch that has its answer
                        // then finds its request already in m_received.
                        const QMutexLocker lock(&m_mutex);
                        m_received += connection->readAll();
                    }
                    connection->write(m_reply);
                    connection->flush();
                });
            }
        });
        // Released also when listen() failed, so that the constructor does not wait forever and
        // the failed expectation is reported.
        m_listening.release();
        exec();
    }

private:
    QString m_path;
    QByteArray m_reply;
    QSemaphore m_listening;
    mutable QMutex m_mutex;
    QByteArray m_received;
};

// A later launch's connection to the instance, which sends `request` and reads the whole answer.
QByteArray answerTo(const QString& path, const QByteArray& request)
{
    QLocalSocket later;
    later.connectToServer(path);
    if (!later.waitForConnected(1000))
        return "not connected";
    later.write(request);
    QByteArray answer;
    // Reads until the instance closes the connection, so the result is the whole answer and also
    // proves the closing. "left open" and "not connected" equal no expected answer and therefore
    // show up as failures.
    const bool closed = QTest::qWaitFor(
        [&] {
            answer += later.readAll();
            return later.state() == QLocalSocket::UnconnectedState;
        },
        5000);
    // The last bytes can arrive together with the closing, after the read in the loop.
    return closed ? answer + later.readAll() : "left open";
}

// Uses lstat(), so a link is judged itself and not its target. The mask keeps the set-id and
// sticky bits too, so a comparison with 0700 also rules those out. Gives 0 when there is nothing
// at the path.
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
    // The check of the other side's user is replaced by one that always denies. The same program
    // that was believed above is now ignored, and the launch takes over the path although the
    // other still listens.
    SingleInstance launch(path, [](qintptr) { return false; });
    EXPECT_EQ(launch.claim(), SingleInstance::Claim::Claimed);

    const QSignalSpy asked(&launch, &SingleInstance::showMainWindowRequested);
    QLocalSocket later;
    // Connects by path to show who is reached there now: the request has to arrive at the new
    // instance, not at the other program.
    later.connectToServer(path);
    ASSERT_TRUE(later.waitForConnected(1000));
    later.write("show-main-window\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.count() == 1; }, 5000));
}

TEST(SingleInstance, AConnectionThatSendsNoWholeRequestInTimeIsClosed)
{
    const QTemporaryDir folder;
    // A limit of 100 ms keeps the test short; the wait below allows far more, so a slow machine
    // does not fail it.
    SingleInstance instance(socketIn(folder), SingleInstance::isSameUser, 100ms);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::Claimed);
    QLocalSocket idle;
    QLocalSocket partial;
    for (QLocalSocket* connection : {&idle, &partial}) {
        connection->connectToServer(socketIn(folder));
        ASSERT_TRUE(connection->waitForConnected(1000));
    }
    // Without the newline this is no whole request, so having sent something does not save the
    // connection.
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
    // A folder that exists but is open to others is closed again by the next call, not merely
    // accepted.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::userSocketPath(QString(), temporary.path()), socket);
    EXPECT_EQ(modeOf(own), mode_t(0700));

    ASSERT_TRUE(QDir(own).removeRecursively());
    // The link leads to a folder of this same user and is still turned down: the folder itself has
    // to lie at that name. The old one is removed first, as link() needs the name free.
    ASSERT_TRUE(QFile::link(temporary.path(), own));
    EXPECT_EQ(SingleInstance::userSocketPath(QString(), temporary.path()), QString());
    ASSERT_TRUE(QFile::remove(own));
    // Only root can give a folder to another user, so the case of a foreign owner is left out for
    // everyone else.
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
    // A lock file named after the empty path would be ".lock" in the working directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral(".lock")));
}

TEST(SingleInstance, ALaunchAsksTheRunningInstanceForItsCaptureOrItsWindow)
{
    const QTemporaryDir folder;
    const QString path = socketIn(folder);
    const AnsweringProgram running(path);

    // Each claim() returns only with its answer, so the requests are received in exactly this
    // order. Full screen is called "screen" on the wire, unlike its enumerator.
    EXPECT_EQ(SingleInstance(path).claim(CaptureMode::Area), SingleInstance::Claim::Handed);
    EXPECT_EQ(SingleInstance(path).claim(CaptureMode::Window), SingleInstance::Claim::Handed);
    EXPECT_EQ(SingleInstance(path).claim(CaptureMode::FullScreen), SingleInstance::Claim::Handed);
    EXPECT_EQ(SingleInstance(path).claim(), SingleInstance::Claim::Handed);

    EXPECT_EQ(running.received(), "capture area\ncapture window\ncapture screen\nshow-main-window\n");
}

TEST(SingleInstance, ALaunchTellsARefusalFromAnAnswerItCannotRead)
{
    const QTemporaryDir folder;
    const QString path = socketIn(folder);
    const AnsweringProgram newer(path, "unknown-request\n");
    EXPECT_EQ(SingleInstance(path).claim(CaptureMode::Area), SingleInstance::Claim::Refused);

    // A second folder, because the first program is still listening on its own path.
    const QTemporaryDir otherFolder;
    const AnsweringProgram garbled(socketIn(otherFolder), "what?\n");
    EXPECT_EQ(SingleInstance(socketIn(otherFolder)).claim(CaptureMode::Area), SingleInstance::Claim::Unanswered);
}

TEST(SingleInstance, TheInstanceCarriesOutKnownRequestsAndAnswersOthersWithoutActing)
{
    const QTemporaryDir folder;
    const QString path = socketIn(folder);
    SingleInstance instance(path);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::Claimed);
    const QSignalSpy shown(&instance, &SingleInstance::showMainWindowRequested);
    const QSignalSpy captures(&instance, &SingleInstance::captureRequested);

    const struct
    {
        // Sent over a new connection for each case. An empty answer means that the instance closed
        // the connection without writing anything.
        QByteArray request;
        QByteArray answer;
    } cases[] = {
        {"show-main-window\n", "done\n"},
        {"capture window\n", "done\n"},
        {"capture screen\n", "done\n"},
        {"capture area\n", "done\n"},
        // A newer launch's request, a mode in another spelling, and a foreign program's line.
        {"capture video\n", "unknown-request\n"},
        {"capture fullScreen\n", "unknown-request\n"},
        {"capture\n", "unknown-request\n"},
        {"GET / HTTP/1.0\r\n", "unknown-request\n"},
        {"show-main-window-and-more\n", "unknown-request\n"},
        // A line longer than any request is cut off unanswered.
        {QByteArray(200, 'x'), ""},
    };
    for (const auto& [request, answer] : cases)
        EXPECT_EQ(answerTo(path, request), answer) << request.constData();

    // One window request and three captures out of ten cases: the refused and the overlong ones
    // emitted neither signal.
    EXPECT_EQ(shown.count(), 1);
    ASSERT_EQ(captures.count(), 3);
    EXPECT_EQ(captures[0][0].value<CaptureMode>(), CaptureMode::Window);
    EXPECT_EQ(captures[1][0].value<CaptureMode>(), CaptureMode::FullScreen);
    EXPECT_EQ(captures[2][0].value<CaptureMode>(), CaptureMode::Area);
}
