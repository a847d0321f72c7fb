/*
 * Checks how SwayWorkArea turns sway's list of workspaces into the free area of a screen. FakeSway
 * listens on a local socket in a temporary folder and sends back a fixed body from its own event
 * loop, so that the blocking query on the test's thread can be answered. A missing socket and a
 * body that is not JSON must both give no area.
 */
#include "Tarnel/Platform/SwayWorkArea.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// sway's IPC socket, answering every question for the workspaces with `answer`, on a thread of its
// own (the question blocks).
class FakeSway
{
public:
    explicit FakeSway(QByteArray answer) : m_answer(std::move(answer))
    {
        // The thread must already run when the blocking call below is made, or that call would
        // never return. Listening inside it keeps the socket's events on that thread, and the path
        // is ready when the constructor ends.
        m_thread.start();
        m_server.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_server,
            [this] {
                m_server.listen(path());
                QObject::connect(&m_server, &QLocalServer::newConnection, &m_server,
                                 [this] { answerNext(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~FakeSway()
    {
        // The server is closed on its own thread, which is then stopped and joined before the
        // members are destroyed.
        QMetaObject::invokeMethod(
            &m_server, [this] { m_server.close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    FakeSway(const FakeSway&) = delete;
    FakeSway& operator=(const FakeSway&) = delete;

    QString path() const { return m_folder.filePath(QStringLiteral("sway-ipc.sock")); }

private:
    void answerNext()
    {
        QLocalSocket* socket = m_server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // The header has 14 bytes: six of magic, four of length and four of type. A shorter
            // arrival is left unread, so the next readyRead sees it together with the rest.
            if (socket->bytesAvailable() < 14)
                return;
            const QByteArray question = socket->readAll();
            // The type starts at byte 10, after the magic (0 to 5) and the length (6 to 9).
            if (!question.startsWith("i3-ipc") || qFromUnaligned<quint32>(question.constData() + 10) != 1)
                return;
            const quint32 length = quint32(m_answer.size());
            const quint32 type = 1;
            QByteArray reply("i3-ipc");
            reply.append(reinterpret_cast<const char*>(&length), 4);
            reply.append(reinterpret_cast<const char*>(&type), 4);
            socket->write(reply + m_answer);
            socket->flush();
        });
    }

    QTemporaryDir m_folder;
    QByteArray m_answer;
    QThread m_thread;
    QLocalServer m_server;
};

// Workspaces 1 and 2 share an output but just the second is visible. Its height leaves 25 pixels
// for a bar at the bottom; workspace 3 leaves 30 at the top.
const QByteArray twoOutputs = R"([
  {"num": 1, "name": "1", "visible": false, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}},
  {"num": 2, "name": "2", "visible": true, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1055}},
  {"num": 3, "name": "3", "visible": true, "rect": {"x": 1920, "y": 30, "width": 1280, "height": 994}}
])";

} // namespace

// The free area is the shown workspace's on that output: below or above the bars.
TEST(SwayWorkArea, IsTheShownWorkspaceOfTheScreensOutput)
{
    FakeSway sway(twoOutputs);
    const SwayWorkArea area(sway.path());

    EXPECT_EQ(area.freeArea(QRect(0, 0, 1920, 1080)), QRect(0, 0, 1920, 1055));
    EXPECT_EQ(area.freeArea(QRect(1920, 0, 1280, 1024)), QRect(1920, 30, 1280, 994));
    // The outputs end at x = 1920 + 1280 = 3200, so this screen matches no workspace.
    EXPECT_EQ(area.freeArea(QRect(5000, 0, 800, 600)), std::nullopt);
}

TEST(SwayWorkArea, UnknownWhereSwayDoesNotAnswerSensibly)
{
    const QTemporaryDir folder;
    EXPECT_EQ(SwayWorkArea(folder.filePath(QStringLiteral("none.sock"))).freeArea(QRect(0, 0, 800, 600)),
              std::nullopt);
    // The reply has a valid header, so it is the body that fails to parse.
    FakeSway garbled("not json");
    EXPECT_EQ(SwayWorkArea(garbled.path()).freeArea(QRect(0, 0, 800, 600)), std::nullopt);
}
